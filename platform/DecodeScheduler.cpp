// The decode scheduler: a queue in the order of interest and workers started as they are
// needed, up to the bound.
#include "platform/DecodeScheduler.h"

#include <algorithm>
#include <limits>

namespace platform {

class TDecodeScheduler::TTicket {
 public:
  enum class TState { Queued, Running, Ended, Withdrawn };
  TWork work;
  std::size_t memory = 0;
  std::uint64_t sequence = 0;
  long long rank = 0;
  TState state = TState::Queued;
  std::atomic<bool> cancelled{false};
};

namespace {

// Before every rank that an order of interest gives: the decode someone waits for.
constexpr long long kWaitedFor = std::numeric_limits<long long>::min();
// After every rank that an order of interest gives.
constexpr long long kUnranked = std::numeric_limits<long long>::max();

TDecodeScheduler* gInstalled = nullptr;
std::mutex gInstalledLock;

}  // namespace

TDecodeScheduler::TDecodeScheduler(unsigned maxInFlight, std::size_t memoryBudget)
    : FMaxInFlight(maxInFlight > 0 ? maxInFlight : std::max(1u, std::thread::hardware_concurrency())),
      FMemoryBudget(memoryBudget) {}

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
  static TDecodeScheduler own;
  return own;
}

TDecodeScheduler* TDecodeScheduler::Install(TDecodeScheduler* scheduler) {
  std::lock_guard lock(gInstalledLock);
  TDecodeScheduler* previous = gInstalled;
  gInstalled = scheduler;
  return previous;
}

std::shared_ptr<TDecodeScheduler::TTicket> TDecodeScheduler::Submit(std::size_t workingMemory,
                                                                    TWork work) {
  auto ticket = std::make_shared<TTicket>();
  ticket->work = std::move(work);
  ticket->memory = workingMemory;
  ticket->rank = kUnranked;
  {
    std::lock_guard lock(FLock);
    ticket->sequence = FNextSequence++;
    if (FStopping) {
      ticket->state = TTicket::TState::Withdrawn;
      return ticket;
    }
    // One more worker while there is more work than workers, up to the bound. It starts
    // before the decode is queued, so that a thread that cannot start leaves nothing queued.
    if (FWorkers.size() < FMaxInFlight && FWorkers.size() < FQueued.size() + 1 + FLoad.inFlight)
      FWorkers.emplace_back([this] { RunWorker(); });
    FQueued.push_back(ticket);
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
  if (ticket.state == TTicket::TState::Queued) {
    ticket.rank = kWaitedFor;
    FWork.notify_all();
  }
  FEnded.wait(lock, [&] {
    return ticket.state == TTicket::TState::Ended || ticket.state == TTicket::TState::Withdrawn;
  });
}

void TDecodeScheduler::Withdraw(TTicket& ticket) {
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
    } else if (ticket.state == TTicket::TState::Running) {
      ticket.cancelled = true;
      FEnded.wait(lock, [&] { return ticket.state == TTicket::TState::Ended; });
      return;
    }
  }
  FWork.notify_all();  // the queue's head may have changed
}

bool TDecodeScheduler::Finished(const TTicket& ticket) const {
  std::lock_guard lock(FLock);
  return ticket.state == TTicket::TState::Ended || ticket.state == TTicket::TState::Withdrawn;
}

bool TDecodeScheduler::Completed(const TTicket& ticket) const {
  std::lock_guard lock(FLock);
  return ticket.state == TTicket::TState::Ended && !ticket.cancelled;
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
  if (FQueued.empty() || FLoad.inFlight >= FMaxInFlight) return false;
  // In order of interest: when the next one does not fit, nothing after it starts either,
  // so that a large decode is not kept waiting by smaller ones behind it.
  const TTicket& next = *FQueued[NextIndex()];
  return FLoad.inFlight == 0 || FLoad.memory + next.memory <= FMemoryBudget;
}

void TDecodeScheduler::RunWorker() {
  std::unique_lock lock(FLock);
  for (;;) {
    FWork.wait(lock, [this] { return FStopping || CanStartNext(); });
    if (FStopping) return;
    const std::size_t index = NextIndex();
    std::shared_ptr<TTicket> ticket = std::move(FQueued[index]);
    FQueued.erase(FQueued.begin() + static_cast<std::ptrdiff_t>(index));
    ticket->state = TTicket::TState::Running;
    FRunning.push_back(ticket.get());
    FLoad.queued = FQueued.size();
    ++FLoad.inFlight;
    FLoad.memory += ticket->memory;
    FLoad.peakInFlight = std::max(FLoad.peakInFlight, FLoad.inFlight);
    FLoad.peakMemory = std::max(FLoad.peakMemory, FLoad.memory);
    TWork work = std::move(ticket->work);
    lock.unlock();
    // Another worker may start the next decode meanwhile.
    FWork.notify_one();
    try {
      work(ticket->cancelled);
    } catch (...) {
      // The work must not throw; if it does, the decode ends all the same.
    }
    work = nullptr;  // what the work holds goes before the decode counts as ended
    lock.lock();
    --FLoad.inFlight;
    FLoad.memory -= ticket->memory;
    ticket->state = TTicket::TState::Ended;
    FRunning.erase(std::find(FRunning.begin(), FRunning.end(), ticket.get()));
    FEnded.notify_all();
    // What did not fit may fit now.
    if (!FQueued.empty()) FWork.notify_all();
  }
}

}  // namespace platform
