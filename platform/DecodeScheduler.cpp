// The decode scheduler: a queue in the order of interest and workers started as they are
// needed, up to the bound.
#include "platform/DecodeScheduler.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include "platform/MachineLimits.h"

namespace platform {

class TDecodeScheduler::TTicket {
 public:
  // Ending: the work has ended and its writes are visible; the ended hook runs.
  enum class TState { Queued, Running, Ending, Ended, Withdrawn };
  TWork work;
  TEnded ended;
  std::size_t memory = 0;
  std::uint64_t sequence = 0;
  long long rank = 0;
  TState state = TState::Queued;
  std::atomic<bool> cancelled{false};
  // Runs with nothing beside it, and nothing starts while it runs.
  bool alone = false;
  // Another decode ran beside it at some time in its latest run.
  bool shared = false;
  bool outOfMemory = false;
};

namespace {

// Before every rank that an order of interest gives: the decode someone waits for.
constexpr long long kWaitedFor = std::numeric_limits<long long>::min();
// After every rank that an order of interest gives.
constexpr long long kUnranked = std::numeric_limits<long long>::max();

TDecodeScheduler* gInstalled = nullptr;
std::mutex gInstalledLock;

#ifdef _WIN32
// On Windows a thread's priority is a level around its process's, and a ready thread of a
// higher level always runs before one of a lower: one level below the creating thread (below
// normal, in a program at normal priority), the workers give way to the window and its input
// at once, and Windows lifts a thread that has waited a few seconds for the CPU, so a busy
// window never holds them back for good. (The "nice value" below is that level.)
int CurrentNice() {
  const int level = ::GetThreadPriority(::GetCurrentThread());
  return level == THREAD_PRIORITY_ERROR_RETURN ? THREAD_PRIORITY_NORMAL : level;
}

void RunBelow(int creatorLevel) {
  ::SetThreadPriority(::GetCurrentThread(), std::max(THREAD_PRIORITY_LOWEST, creatorLevel - 1));
}
#else
// How far below the creating thread the workers run. A nice value, not SCHED_IDLE: at 10 below,
// a worker sharing a core with the GUI thread gets about a tenth of it while the GUI thread
// has work (CPU weights 110 and 1024), and the window and its input stay first; yet the
// decodes keep a share of the machine against other programs, which SCHED_IDLE would take
// from them on a busy machine. Raising one's own nice value needs no privilege.
constexpr int kNiceBelowCreator = 10;
constexpr int kLowestNice = 19;

int CurrentNice() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 ? nice : 0;
}

// On Linux a nice value belongs to a thread, named by its id.
void RunBelow(int creatorNice) {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()),
                std::min(kLowestNice, creatorNice + kNiceBelowCreator));
}
#endif

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

std::size_t TDecodeScheduler::MachineMemoryBudget() {
  const auto headroom = MemoryHeadroom();
  return headroom ? std::min(kDefaultMemoryBudget, *headroom / 2) : kDefaultMemoryBudget;
}

TDecodeScheduler::TDecodeScheduler(unsigned maxInFlight, std::size_t memoryBudget,
                                   TThreadFactory threadFactory)
    : FMaxInFlight(maxInFlight > 0 ? maxInFlight : UsableCpus()),
      FMemoryBudget(memoryBudget > 0 ? memoryBudget : MachineMemoryBudget()),
      FThreadFactory(threadFactory ? std::move(threadFactory) : StartThread),
      FCreatorNice(CurrentNice()) {
  // Kept so that neither a worker's bookkeeping nor a worker's start can fail on a full vector.
  FRunning.reserve(FMaxInFlight);
  FWorkers.reserve(FMaxInFlight);
}

TDecodeScheduler::~TDecodeScheduler() {
  decltype(FQueued) withdrawn;  // freed with their file bytes once the lock is let go
  {
    std::lock_guard lock(FLock);
    FStopping = true;
    for (auto& ticket : FQueued) ticket->state = TTicket::TState::Withdrawn;
    withdrawn.swap(FQueued);
    FLoad.queued = 0;
    for (TTicket* ticket : FRunning) ticket->cancelled = true;
  }
  FWork.notify_all();
  FEnded.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
}

TDecodeScheduler& TDecodeScheduler::Default() {
  {
    std::lock_guard lock(gInstalledLock);
    if (gInstalled != nullptr) return *gInstalled;
  }
  // Never destroyed: a program that ends does not wait for its workers, which run below its
  // priority, to reach their next check of the cancel flag.
  static auto* const own = new TDecodeScheduler;
  return *own;
}

TDecodeScheduler* TDecodeScheduler::Install(TDecodeScheduler* scheduler) {
  std::lock_guard lock(gInstalledLock);
  TDecodeScheduler* previous = gInstalled;
  gInstalled = scheduler;
  return previous;
}

unsigned TDecodeScheduler::Workers() const {
  std::lock_guard lock(FLock);
  return static_cast<unsigned>(FWorkers.size());
}

std::shared_ptr<TDecodeScheduler::TTicket> TDecodeScheduler::Submit(std::size_t workingMemory,
                                                                    TWork work, TEnded ended) {
  auto ticket = std::make_shared<TTicket>();
  ticket->work = std::move(work);
  ticket->ended = std::move(ended);
  ticket->memory = workingMemory;
  ticket->rank = kUnranked;
  {
    std::lock_guard lock(FLock);
    ticket->sequence = FNextSequence++;
    if (FStopping) {
      ticket->state = TTicket::TState::Withdrawn;
      return ticket;
    }
    FQueued.push_back(ticket);  // first, so that a failure here leaves nothing changed
    // One more worker while there is more work than workers, up to the bound. One that cannot
    // start means a worker fewer; with none, Wait runs the decode.
    if (FWorkers.size() < FMaxInFlight && FWorkers.size() < FQueued.size() + FLoad.inFlight) {
      try {
        FWorkers.push_back(FThreadFactory([this] { RunWorker(); }));  // room kept: no throw
      } catch (...) {
      }
    }
    FLoad.queued = FQueued.size();
  }
  FWork.notify_one();
  return ticket;
}

void TDecodeScheduler::Prioritize(const std::vector<const TTicket*>& order) {
  {
    std::lock_guard lock(FLock);
    // Nothing waits: the workers sleep on.
    if (FQueued.empty()) return;
    for (auto& ticket : FQueued)
      if (ticket->rank != kWaitedFor) ticket->rank = kUnranked;
    long long rank = 0;
    for (const TTicket* wanted : order) {
      const auto it = std::find_if(FQueued.begin(), FQueued.end(),
                                   [wanted](const auto& t) { return t.get() == wanted; });
      if (it != FQueued.end() && (*it)->rank == kUnranked) (*it)->rank = rank++;
    }
  }
  FWork.notify_all();
}

void TDecodeScheduler::Wait(TTicket& ticket) {
  std::unique_lock lock(FLock);
  if (ticket.state == TTicket::TState::Queued && FWorkers.empty() && !FStopping) {
    const auto it = std::find_if(FQueued.begin(), FQueued.end(),
                                 [&](const auto& t) { return t.get() == &ticket; });
    Run(lock, static_cast<std::size_t>(it - FQueued.begin()));
  } else if (ticket.state == TTicket::TState::Queued) {
    ticket.rank = kWaitedFor;
    FWork.notify_all();
  }
  FEnded.wait(lock, [&] {
    return ticket.state == TTicket::TState::Ended || ticket.state == TTicket::TState::Withdrawn;
  });
}

void TDecodeScheduler::Withdraw(TTicket& ticket) { Drop(ticket, true); }
void TDecodeScheduler::Abandon(TTicket& ticket) { Drop(ticket, false); }

void TDecodeScheduler::Drop(TTicket& ticket, bool waitForRunning) {
  TWork dropped;
  {
    std::unique_lock lock(FLock);
    if (ticket.state == TTicket::TState::Queued) {
      const auto it = std::find_if(FQueued.begin(), FQueued.end(),
                                   [&](const auto& t) { return t.get() == &ticket; });
      if (it != FQueued.end()) FQueued.erase(it);
      FLoad.queued = FQueued.size();
      ticket.state = TTicket::TState::Withdrawn;
      dropped = std::move(ticket.work);  // what it holds goes outside the lock
    } else if (ticket.state == TTicket::TState::Running || ticket.state == TTicket::TState::Ending) {
      ticket.cancelled = true;
      if (waitForRunning) FEnded.wait(lock, [&] { return ticket.state == TTicket::TState::Ended; });
      return;
    }
  }
  FWork.notify_all();  // the queue's head may have changed
}

bool TDecodeScheduler::Finished(const TTicket& ticket) const {
  std::lock_guard lock(FLock);
  return ticket.state == TTicket::TState::Ending || ticket.state == TTicket::TState::Ended ||
         ticket.state == TTicket::TState::Withdrawn;
}

bool TDecodeScheduler::Completed(const TTicket& ticket) const {
  std::lock_guard lock(FLock);
  return (ticket.state == TTicket::TState::Ending || ticket.state == TTicket::TState::Ended) &&
         !ticket.cancelled;
}

bool TDecodeScheduler::OutOfMemory(const TTicket& ticket) const {
  std::lock_guard lock(FLock);
  return ticket.outOfMemory;
}

std::vector<const TDecodeScheduler::TTicket*> TDecodeScheduler::Queue() const {
  std::lock_guard lock(FLock);
  std::vector<const TTicket*> queue;
  for (const auto& t : FQueued) queue.push_back(t.get());
  std::stable_sort(queue.begin(), queue.end(), [](const TTicket* a, const TTicket* b) {
    return a->rank != b->rank ? a->rank < b->rank : a->sequence < b->sequence;
  });
  return queue;
}

TDecodeScheduler::TLoad TDecodeScheduler::Load() const {
  std::lock_guard lock(FLock);
  return FLoad;
}

std::size_t TDecodeScheduler::NextIndex() const {
  std::size_t best = 0;
  for (std::size_t i = 1; i < FQueued.size(); ++i) {
    const TTicket& a = *FQueued[i];
    const TTicket& b = *FQueued[best];
    if (a.rank < b.rank || (a.rank == b.rank && a.sequence < b.sequence)) best = i;
  }
  return best;
}

bool TDecodeScheduler::CanStartNext() const {
  if (FQueued.empty() || FLoad.inFlight >= FMaxInFlight || FAloneRunning) return false;
  // In order of interest: when the next one does not fit, nothing after it starts either,
  // so that a large decode is not kept waiting by smaller ones behind it.
  const TTicket& next = *FQueued[NextIndex()];
  if (next.alone) return FLoad.inFlight == 0;
  return FLoad.inFlight == 0 || FLoad.memory + next.memory <= FMemoryBudget;
}

void TDecodeScheduler::RunWorker() {
  RunBelow(FCreatorNice);
  std::unique_lock lock(FLock);
  for (;;) {
    FWork.wait(lock, [this] { return FStopping || CanStartNext(); });
    if (FStopping) return;
    Run(lock, NextIndex());
  }
}

// Nothing here throws but the work, whose exceptions are caught: the bookkeeping allocates
// nothing but the queue's room for a decode run again, and that failing ends the decode.
void TDecodeScheduler::Run(std::unique_lock<std::mutex>& lock, std::size_t index) {
  std::shared_ptr<TTicket> ticket = std::move(FQueued[index]);
  FQueued.erase(FQueued.begin() + static_cast<std::ptrdiff_t>(index));
  ticket->state = TTicket::TState::Running;
  ticket->shared = false;
  FRunning.push_back(ticket.get());
  if (FRunning.size() > 1)
    for (TTicket* running : FRunning) running->shared = true;
  FAloneRunning = FAloneRunning || ticket->alone;
  FLoad.queued = FQueued.size();
  ++FLoad.inFlight;
  FLoad.memory += ticket->memory;
  FLoad.peakInFlight = std::max(FLoad.peakInFlight, FLoad.inFlight);
  FLoad.peakMemory = std::max(FLoad.peakMemory, FLoad.memory);
  TWork work = std::move(ticket->work);
  lock.unlock();
  // Another worker may start the next decode meanwhile.
  FWork.notify_one();
  bool outOfMemory = false;
  try {
    work(ticket->cancelled);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  } catch (...) {
    // The work throws nothing else; if it does, the decode ends all the same.
  }
  lock.lock();
  --FLoad.inFlight;
  FLoad.memory -= ticket->memory;
  FRunning.erase(std::find(FRunning.begin(), FRunning.end(), ticket.get()));
  if (ticket->alone) FAloneRunning = false;
  // Out of memory beside others: the decode may well fit alone. It runs again before any
  // other starts, and then alone.
  if (outOfMemory && ticket->shared && !ticket->cancelled && !FStopping) {
    try {
      FQueued.push_back(ticket);
      ticket->work = std::move(work);
      ticket->alone = true;
      ticket->rank = kWaitedFor;
      ticket->state = TTicket::TState::Queued;
      FLoad.queued = FQueued.size();
      ++FLoad.retriedAlone;
      FWork.notify_all();
      return;
    } catch (const std::bad_alloc&) {
    }
  }
  ticket->outOfMemory = outOfMemory;
  // What the work holds goes before the decode counts as ended.
  lock.unlock();
  work = nullptr;
  lock.lock();
  const bool tell = ticket->ended && !ticket->cancelled;
  TEnded ended = std::move(ticket->ended);
  ticket->state = TTicket::TState::Ending;
  if (tell) {
    lock.unlock();
    FEnded.notify_all();
    try {
      ended();
    } catch (...) {
      // The hook throws nothing; if it does, the decode ends all the same.
    }
    ended = nullptr;
    lock.lock();
  }
  ticket->state = TTicket::TState::Ended;
  FEnded.notify_all();
  // What did not fit may fit now.
  if (!FQueued.empty()) FWork.notify_all();
}

}  // namespace platform
