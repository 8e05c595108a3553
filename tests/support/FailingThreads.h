// A thread factory for the decode scheduler that starts threads until a number have started,
// then fails as pthread_create does when the system has no resources for another.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace testsupport {

inline std::function<std::thread(std::function<void()>)> ThreadsFailingAfter(int started) {
  auto left = std::make_shared<std::atomic<int>>(started);
  return [left](std::function<void()> body) {
    if (--*left < 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
}

}  // namespace testsupport
