// Entry of the end-to-end test of the program on a desktop with a window manager, as Wine wants
// one: its own Xvfb, openbox on it, then a Qt GUI application on it for screenshots, then the
// tests. The program under test is the first argument that GoogleTest leaves: a Windows
// program (NAME.exe) runs under Wine in the environment given (WINEPREFIX and the like);
// without one, the Linux viewer of this build. With --installer, the Windows program's installer
// is tried too: installed silently into the Wine prefix, run from there, uninstalled.
//   e2e_wine_test [GoogleTest flags] [--installer=SETUP.exe] [PROGRAM]
#include <signal.h>
#include <sys/prctl.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"
#include "tests/e2e/WineProgram.h"
#include "tests/e2e/XServer.h"

namespace {

// Starts openbox and waits until it manages the screen: it names itself on the root window.
bool StartWindowManager(QProcess& wm) {
  wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  wm.setStandardOutputFile(QProcess::nullDevice());
  wm.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  wm.start("openbox", {});
  if (!wm.waitForStarted(5000)) return false;
  return e2e::WaitUntil(
      [] {
        const e2e::CommandResult r = e2e::RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        return r.Finished && r.ExitCode == 0 && r.Output.contains("window id");
      },
      std::chrono::milliseconds(10000));
}

// Under Wine, a Windows process kept up for the whole run (a console waiting on its input), and
// the program started once and waited for. Wine stops its own processes (the desktop, the
// services) a few seconds after the last program ends, and a start that finds them gone waits
// 3 to 10 s for them: longer than a test waits for the window.
bool WarmUpWine(QProcess& keeper) {
  keeper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  keeper.setStandardOutputFile(QProcess::nullDevice());
  keeper.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  keeper.start("wine", {"cmd", "/k"});
  if (!keeper.waitForStarted(5000)) return false;

  QProcess program;
  program.setWorkingDirectory(ZOOMING_FRAMES_DIR);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  program.start(e2e::ProgramCommand(), e2e::ProgramCommandArguments());
  if (!program.waitForStarted(5000)) return false;
  const bool shown = e2e::WaitUntil(
      [] {
        const e2e::CommandResult r = e2e::Xdotool({"search", "--onlyvisible", "--name", "^Zooming$"});
        return r.Finished && r.ExitCode == 0;
      },
      std::chrono::milliseconds(60000));
  program.kill();
  program.waitForFinished(5000);
  return shown && e2e::WaitUntil(
                      [] { return e2e::Xdotool({"search", "--onlyvisible", "--name", "^Zooming$"}).ExitCode != 0; },
                      std::chrono::milliseconds(5000));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int programs = 0;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith("--installer=")) {
      e2e::SetInstallerUnderTest(arg.mid(static_cast<int>(std::strlen("--installer="))));
    } else if (!arg.startsWith('-') && programs++ == 0) {
      e2e::SetProgramUnderTest(arg);
    } else {
      std::fprintf(stderr, "usage: %s [GoogleTest flags] [--installer=SETUP.exe] [PROGRAM]\n", argv[0]);
      return 2;
    }
  }

  e2e::XServer server;
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "e2e: cannot start Xvfb: %s\n", error.c_str());
    return 1;
  }
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QTemporaryDir runtime;  // created 0700, as Qt wants its runtime folder
  if (!std::getenv("XDG_RUNTIME_DIR") && runtime.isValid()) setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);

  int result = 1;
  {
    QGuiApplication app(argc, argv);
    QProcess wm;
    if (!StartWindowManager(wm)) {
      std::fprintf(stderr, "e2e: openbox did not start on %s\n", server.DisplayName().c_str());
      return 1;
    }
    e2e::X11Desktop desktop;
    e2e::SetDesktop(&desktop);
    QProcess keeper;
    const auto start = std::chrono::steady_clock::now();
    if (e2e::UnderWine() && !WarmUpWine(keeper)) {
      std::fprintf(stderr, "e2e: the program never showed its window under Wine\n");
      return 1;
    }
    if (e2e::UnderWine())
      std::printf("[  timing  ] Wine's own processes up and the program's first window shown: %ld ms\n",
                  e2e::Ms(std::chrono::steady_clock::now() - start));
    result = RUN_ALL_TESTS();
    if (keeper.state() != QProcess::NotRunning) {
      keeper.closeWriteChannel();  // the console ends at the end of its input
      if (!keeper.waitForFinished(5000)) keeper.kill();
      keeper.waitForFinished(1000);
    }
    wm.terminate();
    wm.waitForFinished(3000);
  }
  server.Stop();
  return result;
}
