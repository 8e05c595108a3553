// Waiting for what another thread does: the condition is asked again every fraction of a
// millisecond until it holds or the time is up. No events are handled meanwhile, so what the
// main thread would be told of waits until the test looks.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// True as soon as condition() is; false when it still is not after timeout.
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // the interval it asks again at
  }
  return true;
}

}  // namespace testsupport
