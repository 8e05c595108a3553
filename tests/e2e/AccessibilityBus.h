// A D-Bus session of the test's own with the desktop's accessibility bus launched on it, as a
// screen reader's desktop has.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

#include <string>

namespace e2e {

class AccessibilityBus {
 public:
  // Starts the session and the bus launcher; on failure returns false with the reason.
  bool Start(std::string& error);
  void Stop();

  // The environment of a program that is to use this session.
  QProcessEnvironment Environment() const;
  QString Address() const { return FAddress; }

 private:
  QString FAddress;
  pid_t FDaemon = -1;
  QProcess FLauncher;
};

}  // namespace e2e
