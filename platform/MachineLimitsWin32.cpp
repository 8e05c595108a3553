// The machine's limits on Windows: the process's affinity mask, its job's CPU rate and memory
// limits, and the memory it may still commit.
#include "platform/MachineLimits.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace platform {
namespace limits {

namespace {
// Not in mingw-w64's headers: a maximum rate, with a minimum, in the high and low words.
constexpr unsigned long kCpuRateMinMax = 0x10;
// The rate of all the machine's processors, in hundredths of a percent.
constexpr std::uint64_t kFullRate = 10000;
}  // namespace

std::optional<unsigned> CpusOfJobRate(unsigned long controlFlags, unsigned long rate, unsigned processors) {
  if ((controlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) == 0) return std::nullopt;
  if ((controlFlags & JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED) != 0) return std::nullopt;
  std::uint64_t cap = 0;
  if ((controlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) != 0)
    cap = rate;
  else if ((controlFlags & kCpuRateMinMax) != 0)
    cap = rate >> 16 & 0xFFFF;
  else
    return std::nullopt;  // a rate without a hard cap gives way when the CPUs are free
  cap = std::min(cap, kFullRate);
  const std::uint64_t cpus = (cap * processors + kFullRate - 1) / kFullRate;
  return static_cast<unsigned>(std::max<std::uint64_t>(1, cpus));
}

std::optional<std::size_t> JobHeadroom(unsigned long limitFlags, std::size_t processLimit,
                                       std::size_t processCommitted, std::size_t jobLimit,
                                       std::size_t jobCommitted) {
  std::optional<std::size_t> headroom;
  auto take = [&](std::size_t limit, std::size_t used) {
    const std::size_t left = limit > used ? limit - used : 0;
    headroom = headroom ? std::min(*headroom, left) : left;
  };
  if ((limitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) take(processLimit, processCommitted);
  if ((limitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) take(jobLimit, jobCommitted);
  return headroom;
}

}  // namespace limits

namespace {

// The job the process is in (the innermost, where jobs nest); false when it is in none.
template <class T>
bool QueryOwnJob(JOBOBJECTINFOCLASS what, T& info) {
  BOOL inJob = FALSE;
  if (!::IsProcessInJob(::GetCurrentProcess(), nullptr, &inJob) || !inJob) return false;
  return ::QueryInformationJobObject(nullptr, what, &info, sizeof info, nullptr) != FALSE;
}

}  // namespace

unsigned UsableCpus() {
  DWORD_PTR processMask = 0, systemMask = 0;
  unsigned cpus = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &processMask, &systemMask))
    cpus = static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(processMask)));
  const unsigned processors = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (cpus == 0) cpus = processors;
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
  if (QueryOwnJob(JobObjectCpuRateControlInformation, rate))
    if (const auto capped = limits::CpusOfJobRate(rate.ControlFlags, rate.CpuRate, processors))
      cpus = std::min(cpus, *capped);
  return std::max(1u, cpus);
}

std::optional<std::size_t> MemoryHeadroom() {
  std::optional<std::size_t> headroom;
  auto take = [&](std::uint64_t left) {
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(left, std::numeric_limits<std::size_t>::max()));
    headroom = headroom ? std::min(*headroom, bytes) : bytes;
  };
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (::GlobalMemoryStatusEx(&status)) {
    // What the process may still commit: the system's commit limit, or its job's, which
    // Windows counts in here.
    take(status.ullAvailPageFile);
    take(status.ullAvailVirtual);
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (QueryOwnJob(JobObjectExtendedLimitInformation, job)) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    const std::size_t committed =
        ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters)
            ? counters.PrivateUsage
            : 0;
    // Windows gives the job's peak commit, not its current one: counted from the peak, the
    // headroom is never more than the job has left.
    if (const auto left = limits::JobHeadroom(job.BasicLimitInformation.LimitFlags, job.ProcessMemoryLimit,
                                              committed, job.JobMemoryLimit, job.PeakJobMemoryUsed))
      take(*left);
  }
  return headroom;
}

}  // namespace platform
