// Decodes run ahead of the view on worker threads, in the order of interest the program gives,
// within two bounds: at most MaxInFlight() decodes at a time, and their transient working
// memory together at most MemoryBudget() (a decode that alone needs more runs by itself). No
// Qt here: the workers run plain functions that must not touch the toolkit.
//
// The workers run below the priority of the thread that made the scheduler, so that a window
// and its input stay first. A decode that runs out of memory beside others is run again
// alone; a worker that cannot be started means one worker fewer, and with none at all a
// decode runs on the thread that waits for it.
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
  // The work of one decode. It should return soon once cancelled is set. It may throw
  // std::bad_alloc, and nothing else: see OutOfMemory. It may be run more than once.
  using TWork = std::function<void(const std::atomic<bool>& cancelled)>;
  // Told, on the thread that ran the decode, once a decode has ended for good (Finished is
  // then true), unless it was withdrawn or cancelled. It must not throw.
  using TEnded = std::function<void()>;
  // Starts a thread running body; throws (std::system_error) when it cannot.
  using TThreadFactory = std::function<std::thread(std::function<void()> body)>;
  // One decode's place in the scheduler, from its submission until it ends.
  class TTicket;

  static constexpr std::size_t kDefaultMemoryBudget = std::size_t{512} << 20;

  // maxInFlight 0 means one per CPU the process may use (UsableCpus); memoryBudget 0 means
  // MachineMemoryBudget().
  explicit TDecodeScheduler(unsigned maxInFlight = 0, std::size_t memoryBudget = 0,
                            TThreadFactory threadFactory = nullptr);
  // Withdraws what has not started, cancels what runs, and waits for the workers to end.
  ~TDecodeScheduler();
  TDecodeScheduler(const TDecodeScheduler&) = delete;
  TDecodeScheduler& operator=(const TDecodeScheduler&) = delete;

  // The scheduler that pictures submit their decodes to: the process's own (what the machine
  // allows; never destroyed), unless another is installed.
  static TDecodeScheduler& Default();
  // Makes scheduler the default (nullptr: the process's own again) and returns the one that
  // was. Pictures keep the scheduler they submitted to for that decode.
  static TDecodeScheduler* Install(TDecodeScheduler* scheduler);

  // kDefaultMemoryBudget, or less where the memory the process may still take (the
  // address-space limit, the control group's limit) is lower: half of that, since the decoded
  // pictures, each worker's stack and allocator arena, and the window come out of it too.
  static std::size_t MachineMemoryBudget();

  unsigned MaxInFlight() const { return FMaxInFlight; }
  std::size_t MemoryBudget() const { return FMemoryBudget; }
  // The worker threads started so far.
  unsigned Workers() const;

  // Queues a decode taking workingMemory bytes while it runs. It starts when it is first in
  // the order of interest among those waiting and the bounds allow it. A worker that cannot
  // be started is not an error: the decode waits for another, or for Wait to run it.
  std::shared_ptr<TTicket> Submit(std::size_t workingMemory, TWork work, TEnded ended = nullptr);
  // The order of interest: these decodes first, in this order; all others after them, in the
  // order they were submitted. Decodes that have started or ended are passed over.
  void Prioritize(const std::vector<const TTicket*>& order);
  // Puts the decode first in line and waits until it has ended (or was withdrawn). With no
  // worker at all, runs it on this thread.
  void Wait(TTicket& ticket);
  // A decode not started never runs; a running one is cancelled and waited for. On return the
  // work no longer runs and never will.
  void Withdraw(TTicket& ticket);
  // The same without waiting: a running decode is cancelled and ends on its own, soon, for
  // work that holds what it uses. For a thread that must not wait on a worker below it.
  void Abandon(TTicket& ticket);
  // Whether the decode has ended; what its work wrote is then visible to the caller.
  bool Finished(const TTicket& ticket) const;
  // Whether the decode ran to its end, neither withdrawn before it started nor cancelled.
  bool Completed(const TTicket& ticket) const;
  // Whether the decode ended for want of memory even though it ran alone: its work threw
  // std::bad_alloc with no other decode running. (One that threw beside others ran again.)
  bool OutOfMemory(const TTicket& ticket) const;

  // The decodes waiting to start, first in line first.
  std::vector<const TTicket*> Queue() const;
  struct TLoad {
    unsigned inFlight = 0, peakInFlight = 0;
    std::size_t memory = 0, peakMemory = 0;
    std::size_t queued = 0;
    unsigned retriedAlone = 0;  // decodes run again alone after running out of memory
  };
  // What runs now, and the peaks since the scheduler was made.
  TLoad Load() const;

 private:
  void RunWorker();
  void Drop(TTicket& ticket, bool waitForRunning);
  // Takes the decode at index off the queue and runs it on this thread. FLock held on entry
  // and on return, let go while the work runs.
  void Run(std::unique_lock<std::mutex>& lock, std::size_t index);
  bool CanStartNext() const;  // FLock held
  std::size_t NextIndex() const;  // FLock held; the queue is not empty

  const unsigned FMaxInFlight;
  const std::size_t FMemoryBudget;
  const TThreadFactory FThreadFactory;
  // The nice value of the thread that made the scheduler; the workers run below it.
  const int FCreatorNice;

  mutable std::mutex FLock;
  std::condition_variable FWork;   // for the workers: something may start, or stop
  std::condition_variable FEnded;  // for waiters: a decode ended
  std::vector<std::shared_ptr<TTicket>> FQueued;
  std::vector<TTicket*> FRunning;  // room for MaxInFlight() kept from the start
  bool FAloneRunning = false;
  TLoad FLoad;
  std::uint64_t FNextSequence = 0;
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};

}  // namespace platform
