// Start-time probe for bench/x11/measure.sh: spawns a program and reports how long it takes
// until given screen regions show a picture.
//
//   x11_start_probe [--log FILE] [--timeout MS] --region X Y W H [--region ...] -- PROGRAM ARGS...
//
// Connects to the X display first, then spawns PROGRAM (stdout and stderr to FILE, default
// /dev/null) and polls the regions about every millisecond; a region "shows a picture" once it
// holds more than one colour (the server is started with a black root, -br, so an unmapped or
// unpainted place is uniform). Prints "PID MILLISECONDS" on one line when every region shows a
// picture, then waits for the program to end (it is the caller's to stop) and exits with 0. On
// timeout it kills the program and exits with 1.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include "bench/x11/Spawn.h"
#include "tools/screenshot/ScreenRegion.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: x11_start_probe [--log FILE] [--timeout MS] --region X Y W H "
               "[--region ...] -- PROGRAM ARGS...\n");
  return 2;
}

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  std::vector<QRect> regions;
  bench_x11::ProbeCommand command;
  command.TimeoutMs = 10000;
  const bool parsed = bench_x11::ParseProbeCommand(argc, argv, command, [&](const std::string& arg, int& i) {
    if (arg != "--region" || i + 4 >= argc) return false;
    const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
    const int w = std::atoi(argv[i + 3]), h = std::atoi(argv[i + 4]);
    if (w <= 0 || h <= 0) return false;
    regions.emplace_back(x, y, w, h);
    i += 4;
    return true;
  });
  if (!parsed || regions.empty() || command.TimeoutMs <= 0) return Usage();
  const std::string& log = command.Log;
  const long long timeoutMs = command.TimeoutMs;
  const int i = command.Program;

  int qargc = 1;
  QGuiApplication app(qargc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "x11_start_probe: no screen\n");
    return 2;
  }

  const double start = NowMs();
  const pid_t pid = bench_x11::SpawnLogged(argv + i, log);
  if (pid < 0) {
    std::fprintf(stderr, "x11_start_probe: cannot start %s\n", argv[i]);
    return 2;
  }

  for (;;) {
    bool all = true;
    for (const QRect& r : regions) {
      const QImage image =
          screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
      if (!screen_tools::Varied(image)) {
        all = false;
        break;
      }
    }
    const double now = NowMs();
    int status = 0;
    if (all) {
      std::printf("%d %.2f\n", static_cast<int>(pid), now - start);
      std::fflush(stdout);
      // Stay the program's parent until it ends, so that whoever stops it can also reap us.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return 0;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "x11_start_probe: %s ended before showing its window\n", argv[i]);
      return 1;
    }
    if (now - start > timeoutMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      std::fprintf(stderr, "x11_start_probe: %s showed no window within %lld ms\n", argv[i],
                   timeoutMs);
      return 1;
    }
    usleep(1000);
  }
}
