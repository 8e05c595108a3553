// Starts Xvfb with -displayfd, so that the server itself chooses a free display and reports it.
#include "tests/e2e/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include "tests/support/WaitUntil.h"

namespace e2e {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls without blocking, so the caller's time limit holds. waitpid gives 0 while the child still
// runs. ECHILD means there is no such child left to collect, which counts as done too.
bool Reap(pid_t pid, std::chrono::milliseconds within) {
  return testsupport::WaitUntil(
      [pid] {
        const pid_t r = waitpid(pid, nullptr, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
      },
      within);
}

}  // namespace

bool XServer::Start(std::string& error) {
  char logPath[] = "/tmp/zooming-e2e-xvfb-XXXXXX";
  const int logFd = mkstemp(logPath);
  if (logFd < 0) {
    error = std::string("cannot create the server's log: ") + std::strerror(errno);
    return false;
  }
  int fds[2];
  // Both ends close on exec. The child lifts that flag from the write end alone, so the server
  // inherits the end it reports on and not the read end.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(logFd);
    unlink(logPath);
    return false;
  }
  // Everything the child needs is prepared before fork.
  const std::string fdText = std::to_string(fds[1]);
  const pid_t parent = getpid();
  FPid = fork();
  if (FPid == 0) {
    // The server must not outlive this test, even when the test is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the parent died before prctl took effect, no death signal would ever come. A changed
    // parent pid reveals that case.
    if (getppid() != parent) _exit(127);
    fcntl(fds[1], F_SETFD, 0);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
           "1024x768x24", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and the closing pipe tells the parent at once.
    _exit(127);
  }
  // While the parent held its own write end, read could not report end of file, and a server that
  // died early would cost the full 15 seconds.
  close(fds[1]);
  close(logFd);
  if (FPid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    unlink(logPath);
    return false;
  }

  // The server writes the display number and a newline once it is ready for clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool complete = false;
  while (!complete) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes round again. The time left is worked out afresh from
    // the fixed deadline, so interruptions cannot lengthen the wait.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;  // the server exited before it was ready
    // The bytes '9', '9', '\n' leave "99" in number, and FDisplay becomes 99.
    if (c == '\n') complete = true;
    else number += c;
  }
  close(fds[0]);
  if (!complete || number.empty()) {
    error = "Xvfb did not report a display; its output:\n" + ReadWhole(logPath);
    unlink(logPath);
    Stop();
    return false;
  }
  // Only the name goes: the server keeps its open descriptor and can go on writing to the log.
  unlink(logPath);
  FDisplay = std::atoi(number.c_str());
  return true;
}

void XServer::Stop() {
  // This guard matters beyond saving work: kill with -1 would signal every process the user may
  // signal, and with 0 the test's own process group.
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  if (!Reap(FPid, std::chrono::seconds(3))) {
    kill(FPid, SIGKILL);
    Reap(FPid, std::chrono::seconds(3));
  }
  // Makes a later call, such as the destructor's, do nothing, and keeps a pid the system may reuse
  // from being signalled.
  FPid = -1;
}

namespace {

std::string Xdo(const QStringList& args) {
  const CommandResult r = Xdotool(args);
  if (r.Finished && r.ExitCode == 0) return {};
  return "xdotool " + args.join(' ').toStdString() + ": " + r.Output.toStdString();
}

}  // namespace

QImage X11Desktop::Grab(const QRect& rect) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

std::string X11Desktop::FindViewer(QRect& client, QString& id) {
  // Asked often rather than with --sync, which looks only every half second. The main window
  // is the program's largest; an error box may open beside it.
  std::string error;
  // client and id carry over from one attempt to the next, and client's area is the size to beat,
  // so both should come in empty.
  const bool found = WaitUntil(
      [&] {
        const CommandResult search = Xdotool({"search", "--onlyvisible", "--name", "^Zooming$"});
        error = "no window named Zooming: " + search.Output.toStdString();
        if (!search.Finished || search.ExitCode != 0) return false;
        for (const QByteArray& line : search.Output.split('\n')) {
          const QString window = QString::fromLatin1(line).trimmed();
          if (window.isEmpty()) continue;
          const QRect place = Geometry(window);
          // A window that vanished since the search has an empty Geometry, area 0, and is passed
          // over. A 500 × 400 window (200000) beats a 300 × 120 box (36000).
          if (place.width() * place.height() > client.width() * client.height()) {
            client = place;
            id = window;
          }
        }
        return !id.isEmpty();
      },
      milliseconds(10000));
  return found ? std::string() : error;
}

QRect X11Desktop::Geometry(const QString& id) {
  // xwininfo's absolute place holds also for a window that a window manager has framed, where
  // xdotool's is off by the frame.
  const CommandResult info = RunTool("xwininfo", {"-id", id});
  if (!info.Finished || info.ExitCode != 0) return {};
  const QString text = QString::fromLatin1(info.Output);
  // A label that is not found captures nothing and reads as 0. The optional minus admits windows
  // that begin left of or above the screen.
  auto field = [&](const char* name) {
    return QRegularExpression(QString("^\\s*%1:\\s*(-?\\d+)$").arg(name), QRegularExpression::MultilineOption)
        .match(text)
        .captured(1)
        .toInt();
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

std::string X11Desktop::Focus(const QString& id) { return Xdo({"windowfocus", "--sync", id}); }

std::string X11Desktop::MovePointer(QPoint to) {
  return Xdo({"mousemove", QString::number(to.x()), QString::number(to.y())});
}
std::string X11Desktop::TapKeys(const QStringList& keys) { return Xdo(QStringList{"key"} + keys); }
std::string X11Desktop::PressButton() { return Xdo({"mousedown", "1"}); }
std::string X11Desktop::ReleaseButton() { return Xdo({"mouseup", "1"}); }

// Returns without waiting, so the caller can act while the key is down. The caller owns the
// process and must keep it until it finishes: destroying a running QProcess kills it, and the
// keyup would not be sent.
std::unique_ptr<QProcess> X11Desktop::HoldKey(const QString& key, milliseconds hold) {
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // xdotool's sleep takes seconds, with fractions: 1500 ms becomes "1.5".
  const QString seconds = QString::number(static_cast<double>(hold.count()) / 1000.0);
  process->start("xdotool", {"keydown", key, "sleep", seconds, "keyup", key});
  return process;
}

}  // namespace e2e
