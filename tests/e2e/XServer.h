// A private Xvfb server for the end-to-end test, on a display number the server picks itself.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { Stop(); }

  // Starts Xvfb on a free display and waits until it accepts clients. On failure returns false
  // with the reason in error.
  bool Start(std::string& error);
  // Terminates the server and reaps it; does nothing when it is not running.
  void Stop();

  // ":N", for DISPLAY.
  std::string DisplayName() const {
    std::string name = std::to_string(FDisplay);
    name.insert(name.begin(), ':');
    return name;
  }

 private:
  pid_t FPid = -1;
  int FDisplay = -1;
};

}  // namespace e2e
