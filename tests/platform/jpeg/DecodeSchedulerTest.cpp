// The decode scheduler with plain work in place of decodes: the order in which decodes start,
// the bounds on decodes in flight and on their memory, waiting, withdrawing and cancelling.
// The work itself records what happens, so that nothing is judged by the scheduler's own
// bookkeeping.
#include <gtest/gtest.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/jpeg/DecodeScheduler.h"
#include "platform/jpeg/MachineLimits.h"
#include "tests/support/FailingThreads.h"
#include "tests/support/Gate.h"
#include "tests/support/WaitUntil.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using TTicketPtr = std::shared_ptr<TDecodeScheduler::TTicket>;

using testsupport::Gate;
using testsupport::WaitUntil;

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
  ASSERT_TRUE(WaitUntil([&] { return scheduler.Load().inFlight > 0; })) << "the blocker never started";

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
    EXPECT_TRUE(WaitUntil([&] { return waiting && scheduler.Queue().front() == tickets.at(c.waitedFor).get(); }))
        << "the decode waited for never went first in line";
  }
  gate.Open();
  if (waiter.joinable()) waiter.join();
  // Waiting would put a decode first in line: watch them end instead.
  for (auto& [name, ticket] : tickets)
    ASSERT_TRUE(WaitUntil([&, &t = ticket] { return scheduler.Finished(*t); })) << name << " never finished";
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
      // A fixed time: one too many starting is something that must not happen, with no event to wait for.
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

// ---- What the machine allows ------------------------------------------------------------

#ifdef _WIN32
// The CPUs the process may run on are set here, as "start /affinity" sets them.
class Affinity {
 public:
  explicit Affinity(unsigned cpus) {
    DWORD_PTR system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &FSaved, &system);
    DWORD_PTR mask = 0;
    unsigned taken = 0;
    for (DWORD_PTR bit = 1; bit != 0 && taken < cpus; bit <<= 1)
      if ((FSaved & bit) != 0) {
        mask |= bit;
        ++taken;
      }
    SetProcessAffinityMask(GetCurrentProcess(), mask);
  }
  ~Affinity() { SetProcessAffinityMask(GetCurrentProcess(), FSaved); }
  Affinity(const Affinity&) = delete;
  Affinity& operator=(const Affinity&) = delete;
  static unsigned Count() {
    DWORD_PTR mask = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &mask, &system);
    unsigned n = 0;
    for (; mask != 0; mask &= mask - 1) ++n;
    return n;
  }

 private:
  DWORD_PTR FSaved = 0;
};

TEST(DecodeScheduler, WorkersRunBelowThePriorityOfTheThreadThatMadeThem) {
  for (int mine : {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_LOWEST}) {
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), mine));
    {
      TDecodeScheduler scheduler(2);
      std::atomic<int> worker{-100};
      scheduler.Wait(*scheduler.Submit(1, [&](const std::atomic<bool>&) { worker = GetThreadPriority(GetCurrentThread()); }));
      EXPECT_EQ(worker, std::max(THREAD_PRIORITY_LOWEST, mine - 1)) << "made at " << mine;
    }
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), mine) << "the thread that made the scheduler keeps its own";
  }
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}
#else
// The CPUs this thread may run on are set here, as taskset sets a process's.
class Affinity {
 public:
  explicit Affinity(unsigned cpus) {
    sched_getaffinity(0, sizeof(FSaved), &FSaved);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < static_cast<int>(cpus); ++cpu)
      if (CPU_ISSET(cpu, &FSaved)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    sched_setaffinity(0, sizeof(set), &set);
  }
  ~Affinity() { sched_setaffinity(0, sizeof(FSaved), &FSaved); }
  Affinity(const Affinity&) = delete;
  Affinity& operator=(const Affinity&) = delete;
  static unsigned Count() {
    cpu_set_t set;
    sched_getaffinity(0, sizeof(set), &set);
    return static_cast<unsigned>(CPU_COUNT(&set));
  }

 private:
  cpu_set_t FSaved;
};

struct QuotaCase {
  const char* name;
  const char* quota;
  const char* period;
  std::optional<unsigned> cpus;
};
void PrintTo(const QuotaCase& c, std::ostream* os) { *os << c.name; }

const QuotaCase kQuotas[] = {
    {"V2NoLimit", "max", "100000", std::nullopt},
    {"V1NoLimit", "-1", "100000", std::nullopt},
    {"OneCpu", "100000", "100000", 1u},
    {"HalfACpuIsOne", "50000", "100000", 1u},
    {"OneAndAHalfIsTwo", "150000", "100000", 2u},
    {"FourCpus", "400000\n", "100000\n", 4u},
    {"Unreadable", "", "", std::nullopt},
    {"ZeroPeriod", "100000", "0", std::nullopt},
};

class CpuQuota : public testing::TestWithParam<QuotaCase> {};

TEST_P(CpuQuota, CountsTheCpusTheQuotaAllowsRoundedUp) {
  const QuotaCase& c = GetParam();
  EXPECT_EQ(limits::CpusOfQuota(c.quota, c.period), c.cpus);
}

INSTANTIATE_TEST_SUITE_P(Cases, CpuQuota, testing::ValuesIn(kQuotas),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MachineLimits, ReadsTheMemoryLimitAndTheProcesssGroup) {
  EXPECT_EQ(limits::BytesOfLimit("max\n"), std::nullopt);
  EXPECT_EQ(limits::BytesOfLimit("9223372036854771712\n"), std::nullopt) << "v1's no limit";
  EXPECT_EQ(limits::BytesOfLimit("268435456\n"), std::size_t{256} << 20);
  const std::string v1 = "5:devices:/\n4:memory:/box/one\n2:cpu,cpuacct:/box\n0::/\n";
  EXPECT_EQ(limits::GroupPath(v1, "memory"), "/box/one");
  EXPECT_EQ(limits::GroupPath(v1, "cpu"), "/box");
  EXPECT_EQ(limits::GroupPath(v1, "cpuacct"), "/box");
  EXPECT_EQ(limits::GroupPath(v1, "pids"), std::nullopt);
  EXPECT_EQ(limits::GroupPath(v1, ""), "/");
  EXPECT_EQ(limits::GroupPath("0::/user.slice/app-1.scope\n", ""), "/user.slice/app-1.scope");
  EXPECT_EQ(limits::GroupPath("0::/user.slice\n", "memory"), std::nullopt);
}

// The first field of /proc/self/statm: the address space mapped now, in bytes.
std::size_t MappedNow() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(DecodeScheduler, TheMemoryBudgetKeepsWithinTheAddressSpaceLimit) {
  EXPECT_EQ(TDecodeScheduler::MachineMemoryBudget() <= TDecodeScheduler::kDefaultMemoryBudget, true);
  // In a child, as prlimit --as would: 200 MiB beyond what is mapped now. The budget is half
  // of what is left, as measured here before and after.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::size_t mapped = MappedNow();
    const rlimit limit{mapped + (std::size_t{200} << 20), mapped + (std::size_t{200} << 20)};
    std::size_t reply[2] = {0, 0};
    if (setrlimit(RLIMIT_AS, &limit) == 0) reply[0] = TDecodeScheduler::MachineMemoryBudget();
    reply[1] = MappedNow() - mapped;
    if (write(pipe[1], reply, sizeof(reply)) != sizeof(reply)) _exit(2);
    _exit(0);
  }
  close(pipe[1]);
  std::size_t reply[2] = {0, 0};
  const bool read = ::read(pipe[0], reply, sizeof(reply)) == sizeof(reply);
  close(pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // What was mapped when the budget was taken lies between the two readings.
  const std::size_t most = std::size_t{200} << 20;
  EXPECT_LE(reply[0], most / 2);
  EXPECT_GE(reply[0], (most - reply[1]) / 2) << "the budget: " << (reply[0] >> 20) << " MiB";
}

// The nice value of the calling thread, as the kernel reports it (field 19 of its stat).
int NiceOfThisThread() {
  std::ifstream stat("/proc/thread-self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 19; ++i) fields >> field;
  return std::stoi(field);
}

TEST(DecodeScheduler, WorkersRunBelowThePriorityOfTheThreadThatMadeThem) {
  const int mine = NiceOfThisThread();
  TDecodeScheduler scheduler(2);
  std::atomic<int> worker{-100};
  scheduler.Wait(*scheduler.Submit(1, [&](const std::atomic<bool>&) { worker = NiceOfThisThread(); }));
  EXPECT_EQ(worker, std::min(19, mine + 10));
  EXPECT_EQ(NiceOfThisThread(), mine) << "the thread that made the scheduler keeps its own";
}
#endif

// The Affinity helper above narrows the CPUs the process may use, on either system.
TEST(DecodeScheduler, OneDecodeAtATimePerCpuTheProcessMayUse) {
  const unsigned all = Affinity::Count();
  for (unsigned cpus : {1u, 2u}) {
    if (cpus > all) continue;
    Affinity affinity(cpus);
    EXPECT_EQ(TDecodeScheduler().MaxInFlight(), cpus) << cpus << " CPUs allowed";
  }
  // Unless a control group's quota gives less time than the affinity allows.
  EXPECT_LE(TDecodeScheduler().MaxInFlight(), all);
  EXPECT_GE(TDecodeScheduler().MaxInFlight(), 1u);
}

// ---- The program's own failures ------------------------------------------------------------

struct ThreadsCase {
  const char* name;
  int threadsThatStart;
  unsigned expectedWorkers;
};
void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

const ThreadsCase kThreads[] = {
    {"AllStart", 4, 4},
    {"TwoOfFour", 2, 2},
    {"NoneStarts", 0, 0},
};

class SchedulerThreads : public testing::TestWithParam<ThreadsCase> {};

TEST_P(SchedulerThreads, AWorkerThatCannotStartMeansFewerAndNoneMeansTheWaiterDecodes) {
  const ThreadsCase& c = GetParam();
  TDecodeScheduler scheduler(4, 1000, testsupport::ThreadsFailingAfter(c.threadsThatStart));
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::thread::id> ranOn;
  const unsigned side = std::max(1u, c.expectedWorkers);  // decodes that may run side by side
  unsigned running = 0;
  bool filled = false;
  std::vector<TTicketPtr> tickets;
  for (int i = 0; i < 8; ++i)
    ASSERT_NO_THROW(tickets.push_back(scheduler.Submit(1, [&](const std::atomic<bool>&) {
      std::unique_lock hold(lock);
      ranOn.push_back(std::this_thread::get_id());
      if (++running >= side) filled = true;
      changed.notify_all();
      // The first decodes hold on until one runs on every worker there is, so that one run
      // past the workers' count would start beside them.
      changed.wait_for(hold, 2s, [&] { return filled; });
      --running;
    })));
  EXPECT_EQ(scheduler.Workers(), c.expectedWorkers);
  for (const TTicketPtr& t : tickets) scheduler.Wait(*t);
  for (const TTicketPtr& t : tickets) EXPECT_TRUE(scheduler.Completed(*t));
  const auto here = std::count(ranOn.begin(), ranOn.end(), std::this_thread::get_id());
  EXPECT_EQ(here, c.expectedWorkers == 0 ? 8 : 0) << "decodes run by the thread that waits";
  EXPECT_LE(scheduler.Load().peakInFlight, std::max(1u, c.expectedWorkers));
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerThreads, testing::ValuesIn(kThreads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeScheduler, ADecodeOutOfMemoryBesideOthersRunsAgainAloneBeforeTheRest) {
  TDecodeScheduler scheduler(3, 1000);
  std::mutex lock;
  std::condition_variable changed;
  int running = 0;
  int tries = 0;
  bool failed = false;            // the first run of the hungry one has thrown
  bool retrying = false;          // the second run of the hungry one is on
  std::vector<std::string> log;   // "name:how many ran beside it at its start"
  std::atomic<bool> endedTold{false}, finishedWhenTold{false};
  auto start = [&](const std::string& name) {
    std::unique_lock guard(lock);
    log.push_back(name + ":" + std::to_string(running) + (retrying && name != "hungry" ? "!" : ""));
    ++running;
    changed.notify_all();
    return guard;
  };
  auto end = [&](std::unique_lock<std::mutex>& guard) {
    --running;
    changed.notify_all();
    guard.unlock();
  };
  // a and b run beside the hungry one until it has failed, and a while after.
  auto beside = [&](const std::string& name) {
    return [&, name](const std::atomic<bool>&) {
      auto guard = start(name);
      changed.wait_for(guard, 2s, [&] { return failed; });
      end(guard);
      // A fixed time: none of the others may start while the retry runs, an absence with no event.
      std::this_thread::sleep_for(20ms);
    };
  };
  TTicketPtr hungry;
  std::vector<TTicketPtr> others;
  others.push_back(scheduler.Submit(1, beside("a")));
  hungry = scheduler.Submit(
      1,
      [&](const std::atomic<bool>&) {
        auto guard = start("hungry");
        if (++tries == 1) {
          changed.wait_for(guard, 2s, [&] { return running >= 3; });
          failed = true;
          end(guard);
          throw std::bad_alloc();
        }
        retrying = true;
        guard.unlock();
        // A fixed time: long enough for one starting beside it to show, which must not happen.
        std::this_thread::sleep_for(20ms);
        guard.lock();
        retrying = false;
        end(guard);
      },
      [&] {
        finishedWhenTold = scheduler.Finished(*hungry);
        endedTold = true;
      });
  others.push_back(scheduler.Submit(1, beside("b")));
  for (const char* name : {"c", "d", "e"})
    others.push_back(scheduler.Submit(1, [&, name](const std::atomic<bool>&) {
      auto guard = start(name);
      end(guard);
    }));
  scheduler.Wait(*hungry);
  for (const TTicketPtr& t : others) scheduler.Wait(*t);
  ASSERT_TRUE(WaitUntil([&] { return endedTold.load(); })) << "never told of its end";
  EXPECT_TRUE(finishedWhenTold) << "told of its end before it counted as finished";
  EXPECT_TRUE(scheduler.Completed(*hungry));
  EXPECT_FALSE(scheduler.OutOfMemory(*hungry));
  std::lock_guard guard(lock);
  EXPECT_EQ(tries, 2);
  // The second run starts with nothing beside it, before the decodes that waited, and none
  // starts while it runs.
  ASSERT_EQ(log.size(), 7u) << testing::PrintToString(log);
  EXPECT_EQ(log[2].back(), '2') << "the first run was beside two others: " << testing::PrintToString(log);
  EXPECT_EQ(log[3], "hungry:0") << testing::PrintToString(log);
  for (const std::string& entry : log) EXPECT_EQ(entry.find('!'), std::string::npos) << entry;
}

TEST(DecodeScheduler, ADecodeOutOfMemoryAloneEndsAsOutOfMemory) {
  TDecodeScheduler scheduler(2, 1000);
  std::atomic<int> tries{0};
  std::atomic<bool> told{false};
  const TTicketPtr ticket = scheduler.Submit(
      1, [&](const std::atomic<bool>&) {
        ++tries;
        throw std::bad_alloc();
      },
      [&] { told = true; });
  scheduler.Wait(*ticket);
  EXPECT_EQ(tries, 1) << "alone, running it again would not help";
  EXPECT_TRUE(scheduler.OutOfMemory(*ticket));
  EXPECT_TRUE(WaitUntil([&] { return told.load(); })) << "never told of its end";
}

// ---- Waiting, withdrawing, cancelling ------------------------------------------------------

TEST(DecodeScheduler, WaitReturnsWithTheWorkDoneAndItsResultVisible) {
  TDecodeScheduler scheduler(2);
  std::vector<int> result;  // written by the worker, read here without a lock of its own
  const TTicketPtr ticket = scheduler.Submit(1, [&](const std::atomic<bool>&) {
    // A fixed time: the work must still run when Wait is called, and Wait gives no sign of
    // having begun to wait that the work could wait for.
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
  ASSERT_TRUE(WaitUntil([&] { return scheduler.Load().inFlight > 0; })) << "the blocker never started";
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

struct DropCase {
  const char* name;
  void (TDecodeScheduler::*drop)(TDecodeScheduler::TTicket&);
  bool waits;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

const DropCase kDrops[] = {
    {"WithdrawWaitsForItsEnd", &TDecodeScheduler::Withdraw, true},
    {"AbandonDoesNotWait", &TDecodeScheduler::Abandon, false},
};

class SchedulerDrop : public testing::TestWithParam<DropCase> {};

TEST_P(SchedulerDrop, ARunningDecodeIsCancelled) {
  const DropCase& c = GetParam();
  TDecodeScheduler scheduler(2);
  Gate never, windDown;
  std::atomic<bool> started{false}, returned{false};
  const TTicketPtr ticket = scheduler.Submit(1, [&](const std::atomic<bool>& cancelled) {
    started = true;
    EXPECT_FALSE(never.Pass(cancelled));  // only the cancel lets it go
    // Winding down takes a while: until the gate opens.
    const std::atomic<bool> notCancelled{false};
    windDown.Pass(notCancelled);
    returned = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return started.load(); })) << "the decode never started";
  // A drop that waits sees the work end 10 ms on; one that does not returns before.
  std::thread opener;
  if (c.waits)
    opener = std::thread([&] {
      // A fixed time: the drop gives no sign of waiting; one that does not wait has returned by then.
      std::this_thread::sleep_for(10ms);
      windDown.Open();
    });
  (scheduler.*c.drop)(*ticket);
  EXPECT_EQ(returned.load(), c.waits);
  windDown.Open();
  if (opener.joinable()) opener.join();
  (void)WaitUntil([&] { return scheduler.Finished(*ticket); }, 2s);
  EXPECT_TRUE(scheduler.Finished(*ticket));
  EXPECT_FALSE(scheduler.Completed(*ticket));
  EXPECT_TRUE(WaitUntil([&] { return scheduler.Load().inFlight == 0; })) << "the cancelled decode never ended";
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerDrop, testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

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
    ASSERT_TRUE(WaitUntil([&] { return started == 2; })) << "the decodes never started";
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
