// The decode scheduler with plain work in place of decodes: the order in which decodes start,
// the bounds on decodes in flight and on their memory, waiting, withdrawing and cancelling.
// The work itself records what happens, so that nothing is judged by the scheduler's own
// bookkeeping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DecodeScheduler.h"
#include "tests/support/Gate.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using TTicketPtr = std::shared_ptr<TDecodeScheduler::TTicket>;

using testsupport::Gate;

// Records the order in which work starts.
class StartLog {
 public:
  void Add(const std::string& name) {
    std::lock_guard lock(FLock);
    FNames.push_back(name);
  }
  std::vector<std::string> Names() {
    std::lock_guard lock(FLock);
    return FNames;
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FNames;
};

// ---- The order in which decodes start ------------------------------------------------------

struct OrderCase {
  const char* name;
  std::vector<std::string> prioritized;  // the order of interest given while all wait
  std::string waitedFor;                 // one that a thread waits for, or none
  std::vector<std::string> expected;     // the order they start in
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrders[] = {
    {"SubmissionOrderWithoutInterest", {}, "", {"a", "b", "c", "d", "e"}},
    {"InterestFirstThenTheRestAsSubmitted", {"d", "b"}, "", {"d", "b", "a", "c", "e"}},
    {"WholeOrderReversed", {"e", "d", "c", "b", "a"}, "", {"e", "d", "c", "b", "a"}},
    {"NamedTwiceCountsOnce", {"c", "a", "c"}, "", {"c", "a", "b", "d", "e"}},
    {"WaitedForGoesBeforeTheInterest", {"b", "c"}, "e", {"e", "b", "c", "a", "d"}},
};

class SchedulerOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SchedulerOrder, StartsTheWaitingDecodesInTheOrderOfInterest) {
  const OrderCase& c = GetParam();
  TDecodeScheduler scheduler(1);  // one at a time, so that the starts are in sequence
  Gate gate;
  StartLog log;
  const TTicketPtr blocker = scheduler.Submit(1, [&](const std::atomic<bool>& cancelled) { gate.Pass(cancelled); });
  while (scheduler.Load().inFlight == 0) std::this_thread::sleep_for(1ms);

  std::map<std::string, TTicketPtr> tickets;
  for (const char* name : {"a", "b", "c", "d", "e"})
    tickets[name] = scheduler.Submit(1, [&log, name](const std::atomic<bool>&) { log.Add(name); });
  std::vector<const TDecodeScheduler::TTicket*> order;
  for (const std::string& name : c.prioritized) order.push_back(tickets.at(name).get());
  scheduler.Prioritize(order);

  std::vector<const TDecodeScheduler::TTicket*> queued;
  for (const std::string& name : c.expected) queued.push_back(tickets.at(name).get());
  if (c.waitedFor.empty()) {
    EXPECT_EQ(scheduler.Queue(), queued) << "the queue as it stands";
  }

  std::thread waiter;
  if (!c.waitedFor.empty()) {
    std::atomic<bool> waiting{false};
    waiter = std::thread([&] {
      waiting = true;
      scheduler.Wait(*tickets.at(c.waitedFor));
    });
    while (!waiting || scheduler.Queue().front() != tickets.at(c.waitedFor).get())
      std::this_thread::sleep_for(1ms);
  }
  gate.Open();
  if (waiter.joinable()) waiter.join();
  // Waiting would put a decode first in line: watch them end instead.
  for (auto& [name, ticket] : tickets)
    while (!scheduler.Finished(*ticket)) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(log.Names(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerOrder, testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bounds --------------------------------------------------------------------------------

struct BoundCase {
  const char* name;
  unsigned maxInFlight;
  std::size_t budget;
  std::vector<std::size_t> costs;  // in submission order
  unsigned expectedPeak;           // decodes running together at most, and reached
  std::size_t expectedPeakMemory;  // their memory together at most, and reached
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

const BoundCase kBounds[] = {
    {"InFlightCapped", 3, 1000, std::vector<std::size_t>(12, 10), 3, 30},
    {"OneAtATime", 1, 1000, std::vector<std::size_t>(5, 10), 1, 10},
    {"MemoryCapsBeforeCount", 8, 100, std::vector<std::size_t>(10, 40), 2, 80},
    {"MemoryFilledExactly", 8, 100, std::vector<std::size_t>(8, 25), 4, 100},
    // One that alone needs more than the budget runs, by itself.
    {"OversizedRunsAlone", 4, 100, {30, 30, 250, 30, 30}, 2, 250},
};

class SchedulerBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(SchedulerBounds, NeverRunsMoreThanTheBoundsAllow) {
  const BoundCase& c = GetParam();
  TDecodeScheduler scheduler(c.maxInFlight, c.budget);
  std::mutex lock;
  std::condition_variable changed;
  unsigned running = 0, peak = 0;
  std::size_t memory = 0, peakMemory = 0;
  bool oversizedShared = false;
  std::vector<TTicketPtr> tickets;
  for (std::size_t cost : c.costs) {
    tickets.push_back(scheduler.Submit(cost, [&, cost](const std::atomic<bool>&) {
      std::unique_lock hold(lock);
      ++running;
      memory += cost;
      peak = std::max(peak, running);
      peakMemory = std::max(peakMemory, memory);
      if (memory > c.budget && running > 1) oversizedShared = true;
      changed.notify_all();
      // Until as many run as the bounds allow (one beyond the budget runs alone and waits
      // out the time), then a while longer, for one too many to show.
      changed.wait_for(hold, 500ms, [&] { return running >= c.expectedPeak; });
      hold.unlock();
      std::this_thread::sleep_for(10ms);
      hold.lock();
      --running;
      memory -= cost;
    }));
  }
  for (const TTicketPtr& t : tickets) scheduler.Wait(*t);
  EXPECT_EQ(peak, c.expectedPeak);
  EXPECT_EQ(peakMemory, c.expectedPeakMemory);
  EXPECT_FALSE(oversizedShared) << "a decode beyond the budget ran beside another";
  for (const TTicketPtr& t : tickets) EXPECT_TRUE(scheduler.Completed(*t));
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerBounds, testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeScheduler, OnePerCoreByDefault) {
  TDecodeScheduler scheduler;
  EXPECT_EQ(scheduler.MaxInFlight(), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(scheduler.MemoryBudget(), std::size_t{512} << 20);
}

// ---- Waiting, withdrawing, cancelling ------------------------------------------------------

TEST(DecodeScheduler, WaitReturnsWithTheWorkDoneAndItsResultVisible) {
  TDecodeScheduler scheduler(2);
  std::vector<int> result;  // written by the worker, read here without a lock of its own
  const TTicketPtr ticket = scheduler.Submit(1, [&](const std::atomic<bool>&) {
    std::this_thread::sleep_for(20ms);
    result.assign(1000, 7);
  });
  scheduler.Wait(*ticket);
  EXPECT_TRUE(scheduler.Finished(*ticket));
  EXPECT_TRUE(scheduler.Completed(*ticket));
  ASSERT_EQ(result.size(), 1000u);
  EXPECT_EQ(result.back(), 7);
}

TEST(DecodeScheduler, AWithdrawnDecodeThatHasNotStartedNeverRuns) {
  TDecodeScheduler scheduler(1);
  Gate gate;
  const TTicketPtr blocker = scheduler.Submit(1, [&](const std::atomic<bool>& c) { gate.Pass(c); });
  while (scheduler.Load().inFlight == 0) std::this_thread::sleep_for(1ms);
  std::atomic<bool> ran{false};
  auto held = std::make_shared<int>(1);
  const TTicketPtr ticket = scheduler.Submit(1, [&ran, held](const std::atomic<bool>&) { ran = true; });
  const std::weak_ptr<int> watch = held;
  held.reset();
  scheduler.Withdraw(*ticket);
  EXPECT_TRUE(watch.expired()) << "what the work holds goes with it";
  EXPECT_TRUE(scheduler.Finished(*ticket));
  EXPECT_FALSE(scheduler.Completed(*ticket));
  EXPECT_TRUE(scheduler.Queue().empty());
  gate.Open();
  scheduler.Wait(*blocker);
  EXPECT_FALSE(ran);
}

TEST(DecodeScheduler, WithdrawingARunningDecodeCancelsItAndWaitsForItsEnd) {
  TDecodeScheduler scheduler(2);
  Gate never;
  std::atomic<bool> started{false}, returned{false};
  const TTicketPtr ticket = scheduler.Submit(1, [&](const std::atomic<bool>& cancelled) {
    started = true;
    EXPECT_FALSE(never.Pass(cancelled));  // only the cancel lets it go
    std::this_thread::sleep_for(10ms);    // winding down takes a while: Withdraw waits
    returned = true;
  });
  while (!started) std::this_thread::sleep_for(1ms);
  scheduler.Withdraw(*ticket);
  EXPECT_TRUE(returned) << "Withdraw returned while the work still ran";
  EXPECT_TRUE(scheduler.Finished(*ticket));
  EXPECT_FALSE(scheduler.Completed(*ticket));
  EXPECT_EQ(scheduler.Load().inFlight, 0u);
}

TEST(DecodeScheduler, GoingAwayCancelsWhatRunsAndDropsWhatWaits) {
  std::atomic<int> cancelledSeen{0}, ranLater{0};
  std::atomic<int> started{0};
  Gate never;
  {
    TDecodeScheduler scheduler(2);
    for (int i = 0; i < 2; ++i)
      (void)scheduler.Submit(1, [&](const std::atomic<bool>& cancelled) {
        ++started;
        if (!never.Pass(cancelled)) ++cancelledSeen;
      });
    for (int i = 0; i < 5; ++i) (void)scheduler.Submit(1, [&](const std::atomic<bool>&) { ++ranLater; });
    while (started < 2) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(cancelledSeen, 2);
  EXPECT_EQ(ranLater, 0);
}

TEST(DecodeScheduler, TheInstalledSchedulerIsTheDefaultUntilUninstalled) {
  TDecodeScheduler& own = TDecodeScheduler::Default();
  TDecodeScheduler mine(1);
  TDecodeScheduler* previous = TDecodeScheduler::Install(&mine);
  EXPECT_EQ(&TDecodeScheduler::Default(), &mine);
  TDecodeScheduler::Install(previous);
  EXPECT_EQ(&TDecodeScheduler::Default(), &own);
}

}  // namespace
}  // namespace platform
