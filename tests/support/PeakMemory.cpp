/*
 * Measures how far memory use rises above a starting point, in bytes. With ZOOMING_HEAP_HOOKS the
 * sanitizer's hooks count heap blocks; otherwise the kernel's resident set figures are read.
 * Either way the peak belongs to the whole process, so making a second PeakMemory resets the peak
 * that an earlier one reads.
 */
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#ifdef ZOOMING_HEAP_HOOKS
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
std::size_t __sanitizer_get_current_allocated_bytes();
}
#endif

namespace testsupport {
namespace {

#ifdef ZOOMING_HEAP_HOOKS
// Signed, because freeing blocks allocated before the hooks were installed can take it below zero.
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void OnMalloc(const volatile void*, std::size_t size) {
  const long long now = gLive += static_cast<long long>(size);
  long long peak = gPeak.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a higher one.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

void OnFree(const volatile void* p) { gLive -= static_cast<long long>(__sanitizer_get_allocated_size(p)); }
#else
std::size_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stoul(line.substr(n + 1));
  ADD_FAILURE() << field << " missing from /proc/self/status";
  return 0;
}
#endif

}  // namespace

std::size_t LiveHeap() {
#ifdef ZOOMING_HEAP_HOOKS
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  // Blocks that malloc maps separately, as it does large ones, are counted in hblkhd.
  return info.uordblks + info.hblkhd;
#endif
}

#ifdef ZOOMING_HEAP_HOOKS
PeakMemory::PeakMemory() {
  // Static, so that the hooks go in once; a second pair would count each block twice.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  EXPECT_TRUE(installed);
  FStart = gLive.load();
  gPeak = FStart;
}

std::size_t PeakMemory::Growth() const {
  return static_cast<std::size_t>(std::max(0LL, gPeak.load() - FStart));
}
#else
PeakMemory::PeakMemory() {
  // The temporary stream is flushed and closed at the end of this statement, before VmRSS is read.
  std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to VmRSS
  FStart = static_cast<long long>(StatusKiB("VmRSS"));
  EXPECT_LE(StatusKiB("VmHWM"), static_cast<std::size_t>(FStart) + 1024) << "the peak could not be reset";
}

std::size_t PeakMemory::Growth() const {
  const long long peak = static_cast<long long>(StatusKiB("VmHWM"));
  // The fields are in KiB; the shift turns 3 into 3072 bytes.
  return static_cast<std::size_t>(std::max(0LL, peak - FStart)) << 10;
}
#endif

}  // namespace testsupport
