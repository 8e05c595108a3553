// The machine's limits on Windows: the rules on the numbers Windows reports, and the limits
// read back from the process's own affinity mask and job.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

#include <bit>
#include <cstdint>
#include <optional>

#include "platform/MachineLimits.h"

namespace platform {
namespace {

constexpr unsigned long kEnable = JOB_OBJECT_CPU_RATE_CONTROL_ENABLE;
constexpr unsigned long kWeights = JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED;
constexpr unsigned long kHardCap = JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP;
constexpr unsigned long kMinMax = 0x10;

struct RateCase {
  const char* name;
  unsigned long flags;
  unsigned long rate;
  unsigned processors;
  std::optional<unsigned> cpus;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

const RateCase kRates[] = {
    {"NoRateControl", 0, 2500, 8, std::nullopt},
    {"HardCapAQuarterOfEight", kEnable | kHardCap, 2500, 8, 2u},
    {"HardCapRoundsUp", kEnable | kHardCap, 1875, 8, 2u},  // 1.5 CPUs
    {"HardCapOfAlmostNothingIsOne", kEnable | kHardCap, 1, 16, 1u},
    {"HardCapOfEverything", kEnable | kHardCap, 10000, 6, 6u},
    {"HardCapBeyondEverythingIsEverything", kEnable | kHardCap, 60000, 6, 6u},
    {"HardCapFlagWithoutEnable", kHardCap, 2500, 8, std::nullopt},
    {"RateWithoutHardCapGivesWay", kEnable, 2500, 8, std::nullopt},
    {"Weights", kEnable | kWeights, 5, 8, std::nullopt},
    {"MaximumInTheHighWord", kEnable | kMinMax, (5000ul << 16) | 1000ul, 4, 2u},
    {"MinimumAloneCapsNothingBelowTheMaximum", kEnable | kMinMax, (10000ul << 16) | 2500ul, 4, 4u},
};

class JobRate : public testing::TestWithParam<RateCase> {};

TEST_P(JobRate, CountsTheCpusTheCapAllowsRoundedUp) {
  const RateCase& c = GetParam();
  EXPECT_EQ(limits::CpusOfJobRate(c.flags, c.rate, c.processors), c.cpus);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobRate, testing::ValuesIn(kRates),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr unsigned long kProcessMemory = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
constexpr unsigned long kJobMemory = JOB_OBJECT_LIMIT_JOB_MEMORY;
constexpr std::size_t kMiB = std::size_t{1} << 20;

struct HeadroomCase {
  const char* name;
  unsigned long flags;
  std::size_t processLimit, processUsed, jobLimit, jobUsed;
  std::optional<std::size_t> headroom;
};
void PrintTo(const HeadroomCase& c, std::ostream* os) { *os << c.name; }

const HeadroomCase kHeadrooms[] = {
    {"NoLimit", 0, 100 * kMiB, 10 * kMiB, 200 * kMiB, 50 * kMiB, std::nullopt},
    {"ProcessLimit", kProcessMemory, 100 * kMiB, 10 * kMiB, 0, 0, 90 * kMiB},
    {"JobLimit", kJobMemory, 0, 10 * kMiB, 200 * kMiB, 50 * kMiB, 150 * kMiB},
    {"BothTheSmallerLeft", kProcessMemory | kJobMemory, 100 * kMiB, 10 * kMiB, 200 * kMiB, 150 * kMiB, 50 * kMiB},
    {"UsedBeyondTheLimitLeavesNothing", kProcessMemory, 100 * kMiB, 120 * kMiB, 0, 0, 0},
    {"OtherFlagsAlone", JOB_OBJECT_LIMIT_ACTIVE_PROCESS, 100 * kMiB, 10 * kMiB, 0, 0, std::nullopt},
};

class JobMemory : public testing::TestWithParam<HeadroomCase> {};

TEST_P(JobMemory, LeavesWhatTheSmallestLimitLeaves) {
  const HeadroomCase& c = GetParam();
  EXPECT_EQ(limits::JobHeadroom(c.flags, c.processLimit, c.processUsed, c.jobLimit, c.jobUsed), c.headroom);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobMemory, testing::ValuesIn(kHeadrooms),
                         [](const auto& info) { return std::string(info.param.name); });

// The process's affinity mask, set here and put back after.
class OwnAffinity : public testing::Test {
 protected:
  void SetUp() override {
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &FMask, &system));
  }
  void TearDown() override { SetProcessAffinityMask(GetCurrentProcess(), FMask); }
  DWORD_PTR FMask = 0;
};

TEST_F(OwnAffinity, OneCpuForEachCpuOfTheMask) {
  EXPECT_EQ(UsableCpus(), static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(FMask))));
  const DWORD_PTR lowest = FMask & (~FMask + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  EXPECT_EQ(UsableCpus(), 1u);
  const DWORD_PTR two = lowest | ((FMask & ~lowest) & (~(FMask & ~lowest) + 1));
  if (std::popcount(static_cast<std::uint64_t>(two)) == 2) {
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), two));
    EXPECT_EQ(UsableCpus(), 2u);
  }
}

// The commit that Windows says the process has left, read on its own.
std::size_t CommitLeft() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  EXPECT_TRUE(GlobalMemoryStatusEx(&status));
  return static_cast<std::size_t>(std::min(status.ullAvailPageFile, status.ullAvailVirtual));
}

TEST(OwnMemory, AtMostTheCommitTheSystemLeaves) {
  const auto headroom = MemoryHeadroom();
  ASSERT_TRUE(headroom.has_value()) << "a commit limit always applies";
  // Both readings move as any program allocates; a tenth of a gibibyte between them is plenty.
  const std::size_t left = CommitLeft();
  EXPECT_LE(*headroom, left + 100 * kMiB);
  EXPECT_GT(*headroom, 0u);
}

// In a job that limits the process's commit to 64 MiB beyond what it has now, the headroom is
// what that leaves. The process cannot leave the job: the limit is lifted after.
TEST(OwnJob, AProcessMemoryLimitBoundsTheHeadroom) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                   sizeof counters));
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limit.ProcessMemoryLimit = counters.PrivateUsage + 64 * kMiB;
  ASSERT_TRUE(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit));
  // Wine 8 takes the limit and the process, yet keeps neither: the job reads back no limit,
  // and the process is in no job. Windows keeps both.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION kept{};
  BOOL inJob = FALSE;
  const bool assigned = AssignProcessToJobObject(job, GetCurrentProcess()) &&
                        IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) && inJob &&
                        QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &kept, sizeof kept,
                                                  nullptr) &&
                        kept.BasicLimitInformation.LimitFlags == JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  if (!assigned) {
    CloseHandle(job);
    GTEST_SKIP() << "this system keeps no memory limit on the process's job";
  }
  const auto headroom = MemoryHeadroom();
  limit.BasicLimitInformation.LimitFlags = 0;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit);
  CloseHandle(job);
  ASSERT_TRUE(headroom.has_value());
  EXPECT_LE(*headroom, 64 * kMiB);
  EXPECT_GT(*headroom, 48 * kMiB) << "what the test itself took since it read its commit";
}

}  // namespace
}  // namespace platform
