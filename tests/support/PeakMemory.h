// The peak growth of a process's memory over a stretch of a test.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZOOMING_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOOMING_UNDER_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define ZOOMING_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZOOMING_UNDER_TSAN 1
#endif
#endif

#if defined(ZOOMING_UNDER_ASAN) || defined(ZOOMING_UNDER_TSAN)
#define ZOOMING_HEAP_HOOKS 1
#endif

namespace testsupport {

// The bytes the program holds in the heap now: counted by the sanitizer's allocator under one,
// otherwise what malloc's main arena has handed out and not had back (mallinfo2). Freed blocks
// held back by a sanitizer's quarantine, and blocks handed out by other threads' arenas
// without a sanitizer, are not counted.
std::size_t LiveHeap();

// Under ASan, freed blocks wait in quarantine, and under TSan every access touches shadow
// memory, so resident memory says little: the live heap bytes are counted through the
// sanitizer allocator's hooks instead. Otherwise it is the kernel's
// high-water mark of resident memory, reset to the current size when the measure starts.
// One measure at a time.
class PeakMemory {
 public:
  PeakMemory();
  // The most that memory grew above its size at the start, in bytes.
  std::size_t Growth() const;

 private:
  long long FStart;  // live heap bytes, or resident KiB
};

}  // namespace testsupport
