// CPU affinity, the address-space limit and the control group's CPU and memory limits.
#include "platform/jpeg/MachineLimits.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace platform {
namespace limits {

namespace {
// A whole number without a sign, as the kernel writes it; "-1" and "max" are not numbers.
std::optional<std::uint64_t> Number(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\n");
  if (begin == std::string::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
  if (error != std::errc() || (end != text.data() + text.size() && !std::isspace(static_cast<unsigned char>(*end))))
    return std::nullopt;
  return value;
}
}  // namespace

std::optional<unsigned> CpusOfQuota(const std::string& quota, const std::string& period) {
  // A v1 quota of -1, and a v2 "max", set no limit; neither reads as a number.
  const auto q = Number(quota);
  const auto p = Number(period);
  if (!q || !p || *q == 0 || *p == 0) return std::nullopt;
  const std::uint64_t cpus = *q / *p + (*q % *p != 0 ? 1 : 0);
  return static_cast<unsigned>(std::min<std::uint64_t>(cpus, std::numeric_limits<unsigned>::max()));
}

std::optional<std::size_t> BytesOfLimit(const std::string& text) {
  const auto bytes = Number(text);
  // v1 writes the largest page count it keeps, in bytes (about 2^63), for no limit.
  if (!bytes || *bytes >= (std::uint64_t{1} << 62)) return std::nullopt;
  return static_cast<std::size_t>(*bytes);
}

std::optional<std::string> GroupPath(const std::string& procSelfCgroup, const std::string& controller) {
  // Lines "hierarchy:controllers:path"; v2's hierarchy is 0 with no controllers named.
  std::istringstream in(procSelfCgroup);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string names = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controller.empty()) {
      if (line.compare(0, first, "0") == 0 && names.empty()) return path;
      continue;
    }
    std::istringstream list(names);
    std::string name;
    while (std::getline(list, name, ','))
      if (name == controller) return path;
  }
  return std::nullopt;
}

}  // namespace limits

namespace {

std::string ReadText(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstWord(const std::string& text, std::size_t index = 0) {
  std::istringstream in(text);
  std::string word;
  for (std::size_t i = 0; i <= index; ++i)
    if (!(in >> word)) return {};
  return word;
}

// The folders of the process's group and of every group above it, under the mount of that
// hierarchy, its own first. A group's limits hold for all the groups below it.
std::vector<std::string> GroupFolders(const std::string& mount, const std::string& controller) {
  const auto path = limits::GroupPath(ReadText("/proc/self/cgroup"), controller);
  if (!path) return {};
  std::vector<std::string> folders;
  std::string relative = *path;
  for (;;) {
    while (!relative.empty() && relative.back() == '/') relative.pop_back();
    folders.push_back(mount + relative);
    if (relative.empty()) break;
    relative.erase(relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/'));
  }
  return folders;
}

std::optional<unsigned> CgroupCpus() {
  std::optional<unsigned> cpus;
  auto take = [&](std::optional<unsigned> c) {
    if (c) cpus = cpus ? std::min(*cpus, *c) : *c;
  };
  for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
    for (const std::string& folder : GroupFolders(mount, "")) {
      const std::string max = ReadText(folder + "/cpu.max");
      take(limits::CpusOfQuota(FirstWord(max), FirstWord(max, 1)));
    }
  for (const std::string& folder : GroupFolders("/sys/fs/cgroup/cpu", "cpu"))
    take(limits::CpusOfQuota(FirstWord(ReadText(folder + "/cpu.cfs_quota_us")),
                             FirstWord(ReadText(folder + "/cpu.cfs_period_us"))));
  return cpus;
}

std::optional<std::size_t> CgroupHeadroom() {
  std::optional<std::size_t> headroom;
  auto take = [&](const std::string& limitFile, const std::string& usageFile) {
    const auto limit = limits::BytesOfLimit(FirstWord(ReadText(limitFile)));
    if (!limit) return;
    const std::size_t used = limits::BytesOfLimit(FirstWord(ReadText(usageFile))).value_or(0);
    const std::size_t left = *limit > used ? *limit - used : 0;
    headroom = headroom ? std::min(*headroom, left) : left;
  };
  for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
    for (const std::string& folder : GroupFolders(mount, ""))
      take(folder + "/memory.max", folder + "/memory.current");
  for (const std::string& folder : GroupFolders("/sys/fs/cgroup/memory", "memory"))
    take(folder + "/memory.limit_in_bytes", folder + "/memory.usage_in_bytes");
  return headroom;
}

std::optional<std::size_t> AddressSpaceHeadroom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // The first field of statm: the pages of address space the process has mapped.
  const auto pages = limits::BytesOfLimit(FirstWord(ReadText("/proc/self/statm")));
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const std::uint64_t used = pages && pageSize > 0 ? *pages * static_cast<std::uint64_t>(pageSize) : 0;
  return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
}

}  // namespace

unsigned UsableCpus() {
  unsigned cpus = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
  if (cpus == 0) cpus = static_cast<unsigned>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  if (const auto quota = CgroupCpus()) cpus = std::min(cpus, *quota);
  return std::max(1u, cpus);
}

std::optional<std::size_t> MemoryHeadroom() {
  const auto space = AddressSpaceHeadroom();
  const auto group = CgroupHeadroom();
  if (space && group) return std::min(*space, *group);
  return space ? space : group;
}

}  // namespace platform
