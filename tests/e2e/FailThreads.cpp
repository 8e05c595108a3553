// Preloaded into the program by the end-to-end tests and bench/x11/decode_ahead.sh
// --fail-threads-after N: once N threads
// have been created, pthread_create fails with EAGAIN, as it does when the system has no
// resources for another thread. Without FAIL_THREADS_AFTER set, every thread is created.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {
using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
std::atomic<long> created{0};
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                              void* arg) {
  static const auto real = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  static const char* const after = std::getenv("FAIL_THREADS_AFTER");
  if (real == nullptr) return EAGAIN;
  if (after != nullptr && created.fetch_add(1) >= std::atol(after)) return EAGAIN;
  return real(thread, attr, body, arg);
}
