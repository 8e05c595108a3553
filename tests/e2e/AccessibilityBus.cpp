// The private session: dbus-launch, then at-spi-bus-launcher on it.
#include "tests/e2e/AccessibilityBus.h"

#include <QRegularExpression>

#include <signal.h>
#include <sys/prctl.h>

namespace e2e {

// Blocks while it waits for each process. On false, error holds the reason; a daemon already
// started keeps its pid in FDaemon, so Stop() can still end it.
bool AccessibilityBus::Start(std::string& error) {
  QProcess launch;
  // Tied to the test's X display, the session ends with it even when the test is killed.
  launch.start("dbus-launch", {"--sh-syntax", "--exit-with-x11"});
  if (!launch.waitForFinished(10000) || launch.exitCode() != 0) {
    error = "dbus-launch failed: " + launch.readAllStandardError().toStdString();
    return false;
  }
  const QString out = QString::fromLocal8Bit(launch.readAllStandardOutput());
  // The shell syntax puts the address in single quotes; the capture takes what lies between them.
  const auto address = QRegularExpression("DBUS_SESSION_BUS_ADDRESS='([^']*)'").match(out);
  const auto pid = QRegularExpression("DBUS_SESSION_BUS_PID=([0-9]+)").match(out);
  if (!address.hasMatch() || !pid.hasMatch()) {
    error = "dbus-launch said: " + out.toStdString();
    return false;
  }
  FAddress = address.captured(1);
  FDaemon = pid.captured(1).toInt();
  // Needs FAddress, set just above, so that the launcher joins the new session and not the
  // caller's.
  FLauncher.setProcessEnvironment(Environment());
  FLauncher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Runs in the child before exec. Linux sends the signal when the thread that started the child
  // ends, so the thread calling Start() must outlive the session's use.
  FLauncher.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  FLauncher.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
  if (!FLauncher.waitForStarted(5000)) {
    error = "cannot start /usr/libexec/at-spi-bus-launcher";
    return false;
  }
  return true;
}

void AccessibilityBus::Stop() {
  if (FLauncher.state() != QProcess::NotRunning) {
    FLauncher.terminate();
    if (!FLauncher.waitForFinished(3000)) {
      FLauncher.kill();
      FLauncher.waitForFinished(1000);
    }
  }
  // The guard matters: kill() with 0 or -1 signals whole groups of processes. Resetting to -1 lets
  // Stop() be called again.
  if (FDaemon > 0) kill(FDaemon, SIGTERM);
  FDaemon = -1;
}

QProcessEnvironment AccessibilityBus::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", FAddress);
  return env;
}

}  // namespace e2e
