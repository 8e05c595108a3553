// What the machine lets this process use: the CPUs it may run on and the memory it may still
// take, read from its CPU affinity, its address-space limit and its control group. No Qt here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The CPUs the process may use: those its affinity allows, fewer where its control group's
// CPU quota gives less time than that (a quota of 1.5 CPUs counts as 2). At least 1.
unsigned UsableCpus();

// The memory the process may still take before a limit refuses it: the smallest of what its
// address-space limit (RLIMIT_AS) and its control group's memory limit leave beyond what it
// uses now. None when no limit applies.
std::optional<std::size_t> MemoryHeadroom();

// The parts read from the system, given as text, so that each rule can be checked on its own.
namespace limits {
// A v2 cpu.max ("max 100000", "150000 100000") or a v1 quota and period in microseconds
// ("-1" and "100000"): the CPUs it allows, rounded up; none when it sets no limit.
std::optional<unsigned> CpusOfQuota(const std::string& quota, const std::string& period);
// A limit in bytes as a control group writes it ("max", or a number; v1 writes a huge number
// for no limit); none when it sets no limit.
std::optional<std::size_t> BytesOfLimit(const std::string& text);
// The folder of the process's control group for a v1 controller ("cpu", "memory") or, with
// an empty name, its v2 group, from the text of /proc/self/cgroup; none if it is not there.
std::optional<std::string> GroupPath(const std::string& procSelfCgroup, const std::string& controller);
}  // namespace limits

#ifdef _WIN32
// On Windows: the CPUs of the process's affinity mask, fewer where its job's CPU rate is
// capped; the memory it may still commit (GlobalMemoryStatusEx) and its user address space,
// less where its job's memory limits leave less. The rules on the numbers Windows reports:
namespace limits {
// The job's CPU rate control as Windows gives it (JOBOBJECT_CPU_RATE_CONTROL_INFORMATION: its
// flags, and the rate that follows them, in hundredths of a percent of all the machine's
// processors; the high word is the maximum rate where a minimum and a maximum are set): the
// CPUs it allows of that many, rounded up, at least 1; none when nothing caps it (no rate
// control, weights, or a rate that holds only while other jobs want the CPUs).
std::optional<unsigned> CpusOfJobRate(unsigned long controlFlags, unsigned long rate, unsigned processors);
// What the job's memory limits leave the process (JOBOBJECT_EXTENDED_LIMIT_INFORMATION's limit
// flags and limits, beside the memory the process and the job have committed): the smaller of
// the two that are set; none when neither is.
std::optional<std::size_t> JobHeadroom(unsigned long limitFlags, std::size_t processLimit,
                                       std::size_t processCommitted, std::size_t jobLimit,
                                       std::size_t jobCommitted);
}  // namespace limits
#endif

}  // namespace platform
