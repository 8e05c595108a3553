// Decodes run ahead of the view on worker threads, in the order of interest the program gives,
// within two bounds: at most MaxInFlight() decodes at a time, and their transient working
// memory together at most MemoryBudget() (a decode that alone needs more runs by itself). No
// Qt here: the workers run plain functions that must not touch the toolkit.
//
// The lock inside is never held while a decode runs, so a thread that submits, reorders,
// waits for or withdraws a decode never waits on a running decode's lock; Wait and Withdraw
// wait for that one decode to end, nothing else.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class TDecodeScheduler {
 public:
  // The work of one decode. It should return soon once cancelled is set, and must not throw.
  using TWork = std::function<void(const std::atomic<bool>& cancelled)>;
  // One decode's place in the scheduler, from its submission until it ends.
  class TTicket;

  static constexpr std::size_t kDefaultMemoryBudget = std::size_t{512} << 20;

  // maxInFlight 0 means one per core.
  explicit TDecodeScheduler(unsigned maxInFlight = 0,
                            std::size_t memoryBudget = kDefaultMemoryBudget);
  // Withdraws what has not started, cancels what runs, and waits for the workers to end.
  ~TDecodeScheduler();
  TDecodeScheduler(const TDecodeScheduler&) = delete;
  TDecodeScheduler& operator=(const TDecodeScheduler&) = delete;

  // The scheduler that pictures submit their decodes to: the process's own, one worker per
  // core and kDefaultMemoryBudget, unless another is installed.
  static TDecodeScheduler& Default();
  // Makes scheduler the default (nullptr: the process's own again) and returns the one that
  // was. Pictures keep the scheduler they submitted to for that decode.
  static TDecodeScheduler* Install(TDecodeScheduler* scheduler);

  unsigned MaxInFlight() const { return FMaxInFlight; }
  std::size_t MemoryBudget() const { return FMemoryBudget; }

  // Queues a decode taking workingMemory bytes while it runs. It starts when it is first in
  // the order of interest among those waiting and the bounds allow it.
  std::shared_ptr<TTicket> Submit(std::size_t workingMemory, TWork work);
  // The order of interest: these decodes first, in this order; all others after them, in the
  // order they were submitted. Decodes that have started or ended are passed over.
  void Prioritize(const std::vector<const TTicket*>& order);
  // Puts the decode first in line and waits until it has ended (or was withdrawn).
  void Wait(TTicket& ticket);
  // A decode not started never runs; a running one is cancelled and waited for. On return the
  // work no longer runs and never will.
  void Withdraw(TTicket& ticket);
  // Whether the decode has ended; what its work wrote is then visible to the caller.
  bool Finished(const TTicket& ticket) const;
  // Whether the decode ran to its end, neither withdrawn before it started nor cancelled.
  bool Completed(const TTicket& ticket) const;

  // The decodes waiting to start, first in line first.
  std::vector<const TTicket*> Queue() const;
  struct TLoad {
    unsigned inFlight = 0, peakInFlight = 0;
    std::size_t memory = 0, peakMemory = 0;
    std::size_t queued = 0;
  };
  // What runs now, and the peaks since the scheduler was made.
  TLoad Load() const;

 private:
  void RunWorker();
  bool CanStartNext() const;  // FLock held
  std::size_t NextIndex() const;  // FLock held; the queue is not empty

  const unsigned FMaxInFlight;
  const std::size_t FMemoryBudget;

  mutable std::mutex FLock;
  std::condition_variable FWork;   // for the workers: something may start, or stop
  std::condition_variable FEnded;  // for waiters: a decode ended
  std::vector<std::shared_ptr<TTicket>> FQueued;
  std::vector<TTicket*> FRunning;
  TLoad FLoad;
  std::uint64_t FNextSequence = 0;
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};

}  // namespace platform
