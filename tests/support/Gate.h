// A gate that work on another thread waits at until the test opens it, or until the work is
// cancelled.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(FLock);
      FOpen = true;
    }
    FChanged.notify_all();
  }
  // Waits until open or until cancelled is set; true when opened.
  bool Pass(const std::atomic<bool>& cancelled) {
    std::unique_lock lock(FLock);
    while (!FOpen && !cancelled) FChanged.wait_for(lock, std::chrono::milliseconds(1));
    return FOpen;
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FOpen = false;
};

}  // namespace testsupport
