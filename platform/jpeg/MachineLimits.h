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

}  // namespace platform
