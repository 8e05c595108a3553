// sway refuses to run as root, so as root it runs as the unprivileged user nobody (setpriv) in
// a runtime folder of nobody's; the tests and the program reach its socket by its full path.
#include "tests/e2e/Sway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace e2e {

using namespace std::chrono_literals;

namespace {

// Runs a private headless sway and talks to it through short-lived tools and one long-lived
// helper. Start writes a configuration into a temporary folder, launches sway, finds its two
// sockets, starts the virtual pointer and samples the empty screen. The socket paths found there
// go into the environment that grim, swaymsg, wtype and the program under test receive, so the
// other calls need a successful Start first. Calls that return a string use empty for success and
// a reason otherwise. Stop undoes everything, including a Start that failed halfway.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The same number stands as text in the --reuid and --regid arguments in Start; the runtime
// folder's owner and sway's user must stay equal.
constexpr uid_t kNobody = 65534;

// Windows without borders or title bars, so that a window's rectangle is its client area. The
// pointer's picture is part of every screenshot: it hides once the pointer rests (100 ms, the
// least sway allows), so that it never covers what a test looks at.
const char* const kConfig =
    "xwayland disable\n"
    "output HEADLESS-1 resolution 1024x768 position 0 0\n"
    "default_border none\n"
    "default_floating_border none\n"
    "seat * hide_cursor 100\n";

// Walks the tree depth first. Nodes without a positive pid are not windows and add nothing, but
// their children are still visited; a missing pid reads as 0.
void Collect(const QJsonObject& node, std::vector<SwayWindow>& out) {
  if (node.contains("pid") && node.value("pid").toInt() > 0) {
    const QJsonObject r = node.value("rect").toObject();
    const QRect rect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(), r.value("height").toInt());
    out.push_back({node.value("id").toInteger(), node.value("name").toString(), node.value("app_id").toString(), rect,
                   node.value("focused").toBool()});
  }
  // Tiled children go before floating ones, so floating windows land later in the list, which
  // Windows promises is the upper end. A missing list reads as an empty array and ends the
  // recursion.
  for (const char* list : {"nodes", "floating_nodes"})
    for (const QJsonValue child : node.value(list).toArray()) Collect(child.toObject(), out);
}

}  // namespace

// Names only the first tool not found on the PATH. setpriv matters only for root, since Start uses
// it only then.
std::string SwayDesktop::Missing() {
  for (const char* tool : {"sway", "swaymsg", "grim", "wtype"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::string(tool) + " is not installed";
  if (geteuid() == 0 && QStandardPaths::findExecutable("setpriv").isEmpty()) return "setpriv is not installed";
  return {};
}

// Failures return without cleaning up; the folder and any started process stay until Stop, which
// the destructor also calls. FDir is set as soon as the folder exists so that Stop can remove it.
bool SwayDesktop::Start(std::string& error) {
  char dir[] = "/tmp/zooming-e2e-sway-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error = "cannot make a folder for sway";
    return false;
  }
  FDir = dir;
  const QString runtime = FDir + "/runtime";
  const bool root = geteuid() == 0;
  QFile config(FDir + "/config");
  if (!config.open(QIODevice::WriteOnly) || config.write(kConfig) < 0) {
    error = "cannot write sway's configuration";
    return false;
  }
  // Closing flushes the text to disk before sway reads it.
  config.close();
  // nobody must reach its configuration and own its runtime folder, as Wayland wants it (0700).
  if (mkdir(runtime.toLocal8Bit().constData(), 0700) != 0 || chmod(dir, 0755) != 0 ||
      chmod((FDir + "/config").toLocal8Bit().constData(), 0644) != 0 ||
      (root && chown(runtime.toLocal8Bit().constData(), kNobody, kNobody) != 0)) {
    error = "cannot prepare sway's runtime folder";
    return false;
  }

  // Built from nothing rather than from the tests' environment, so a DISPLAY or WAYLAND_DISPLAY of
  // the surrounding session does not reach sway.
  QProcessEnvironment env;
  env.insert("PATH", qEnvironmentVariable("PATH"));
  env.insert("HOME", FDir);
  env.insert("XDG_RUNTIME_DIR", runtime);
  // The headless backend needs no screen, the next setting accepts having no input devices, and
  // pixman draws on the CPU, so no graphics card is needed.
  env.insert("WLR_BACKENDS", "headless");
  env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
  env.insert("WLR_RENDERER", "pixman");
  FSway.setProcessEnvironment(env);
  FSway.setWorkingDirectory(FDir);
  // Both streams share one log, which is quoted if sway does not come up. The error stream appends
  // so that opening it does not truncate the file.
  FSway.setStandardOutputFile(FDir + "/sway.log");
  FSway.setStandardErrorFile(FDir + "/sway.log", QIODevice::Append);
  // The compositor must not outlive the tests, even when they are killed.
  FSway.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  QStringList args{"sway", "-c", FDir + "/config"};
  // Linux clears the parent-death signal when a process changes its user, so the one set by the
  // child modifier would be lost; setpriv sets it again after the switch.
  if (root) args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig", "KILL"} + args;
  // setpriv takes the whole list, with "sway" as the command to run. Without it sway is the
  // program itself, so mid(1) drops that first word.
  FSway.start(root ? "setpriv" : "sway", root ? args : args.mid(1));
  if (!FSway.waitForStarted(5000)) {
    error = "cannot start sway";
    return false;
  }
  // Ready once both its sockets are there.
  const bool ready = WaitUntil(
      [&] {
        const QDir folder(runtime);
        // QDir counts sockets as system files and leaves them out unless asked for them.
        const QStringList wayland = folder.entryList({"wayland-*"}, QDir::System);
        const QStringList ipc = folder.entryList({"sway-ipc.*.sock"}, QDir::System);
        for (const QString& name : wayland)
          if (!name.endsWith(".lock")) FSocket = folder.filePath(name);
        if (!ipc.isEmpty()) FIpc = folder.filePath(ipc.front());
        // Also ends the wait when sway has died, rather than sitting out the ten seconds; the
        // check below therefore tests the state again.
        return FSway.state() != QProcess::Running || (!FSocket.isEmpty() && !FIpc.isEmpty());
      },
      10s);
  if (!ready || FSway.state() != QProcess::Running) {
    QFile log(FDir + "/sway.log");
    log.open(QIODevice::ReadOnly);
    error = "sway did not start; its output:\n" + log.readAll().toStdString();
    return false;
  }

  // Only possible now: the environment holds the socket paths just found. The channels stay
  // separate so that error output cannot mix with the answers Pointer reads line by line.
  FPointer.setProcessEnvironment(ToolEnvironment());
  FPointer.setProcessChannelMode(QProcess::SeparateChannels);
  FPointer.setReadChannel(QProcess::StandardOutput);
  FPointer.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  FPointer.start(ZOOMING_VIRTUAL_POINTER, {QString::number(kScreenWidth), QString::number(kScreenHeight)});
  if (!FPointer.waitForStarted(5000) || !FPointer.waitForReadyRead(5000) || FPointer.readLine().trimmed() != "ready") {
    error = "the virtual pointer did not start: " + FPointer.readAllStandardError().toStdString();
    return false;
  }
  // Taken while the program is not yet running, so the pixel shows the bare desktop; IsBare
  // compares against it. It also proves that grim works.
  const QImage corner = Grab(QRect(0, 0, 1, 1));
  if (corner.isNull()) {
    error = "grim took no screenshot";
    return false;
  }
  FBare = corner.pixel(0, 0);
  return true;
}

// The pointer goes first because it is a client of sway. Each process gets three seconds to end
// before it is killed. A second call does nothing: stopped processes are skipped, and the emptied
// FDir matters because QDir of an empty path means the current folder.
void SwayDesktop::Stop() {
  for (QProcess* p : {&FPointer, &FSway}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(3000)) {
      p->kill();
      p->waitForFinished(3000);
    }
  }
  if (!FDir.isEmpty()) QDir(FDir).removeRecursively();
  FDir.clear();
}

QProcessEnvironment SwayDesktop::ToolEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  AddEnvironment(env);
  return env;
}

// Shared by the tools and the program under test. Without DISPLAY nothing falls back to an X
// server. The full socket path lets a client keep an XDG_RUNTIME_DIR of its own.
void SwayDesktop::AddEnvironment(QProcessEnvironment& env) const {
  env.remove("DISPLAY");
  env.insert("WAYLAND_DISPLAY", FSocket);
  env.insert("QT_QPA_PLATFORM", "wayland");
  env.insert("SWAYSOCK", FIpc);
  // Under AddressSanitizer: Qt's Wayland plugin starts Mesa's EGL, whose driver keeps what it
  // allocated once and is unloaded before the leak check; only the slow unwinder reaches the
  // library frames by which tests/lsan.supp knows that leak.
  const QString asan = env.value("ASAN_OPTIONS");
  env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "fast_unwind_on_malloc=0");
}

// The geometry has grim's form: QRect(10, 20, 300, 200) becomes "10,20 300x200". Any failure gives
// a null image. The fixed pixel format lets images from different grabs be compared directly.
QImage SwayDesktop::Grab(const QRect& rect) {
  QProcess grim;
  grim.setProcessEnvironment(ToolEnvironment());
  const QString geometry = QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
  grim.start("grim", {"-t", "ppm", "-g", geometry, "-"});
  if (!grim.waitForFinished(5000) || grim.exitCode() != 0) return {};
  return QImage::fromData(grim.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
}

// An empty result can mean no windows or a failure; only a failure writes to error.
std::vector<SwayWindow> SwayDesktop::Windows(std::string* error) const {
  QProcess swaymsg;
  swaymsg.setProcessEnvironment(ToolEnvironment());
  swaymsg.start("swaymsg", {"-s", FIpc, "-t", "get_tree", "-r"});
  std::vector<SwayWindow> windows;
  if (!swaymsg.waitForFinished(5000) || swaymsg.exitCode() != 0) {
    if (error) *error = "swaymsg -t get_tree: " + swaymsg.readAllStandardError().toStdString();
    return windows;
  }
  Collect(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), windows);
  return windows;
}

// An area must beat that of the empty starting rectangle, 0, so a window without a size is never
// chosen. Id 0 means nothing found, and client and id are then left untouched.
std::string SwayDesktop::FindViewer(QRect& client, QString& id) {
  std::string error;
  SwayWindow found;
  // The main window is the program's largest; an error box may open beside it.
  WaitUntil(
      [&] {
        for (const SwayWindow& w : Windows(&error))
          if (w.Title == "Zooming" && w.Rect.width() * w.Rect.height() > found.Rect.width() * found.Rect.height())
            found = w;
        return found.Id != 0;
      },
      10s);
  if (found.Id == 0) return "no window titled Zooming in sway's tree. " + error;
  client = found.Rect;
  id = QString::number(found.Id);
  return {};
}

std::string SwayDesktop::Focus(const QString& id) {
  const CommandResult r = RunTool("swaymsg", {"-s", FIpc, QString("[con_id=%1] focus").arg(id)});
  return r.Finished && r.ExitCode == 0 ? std::string() : "swaymsg focus: " + r.Output.toStdString();
}

// One line out, one line back, so the call returns only after the helper has answered. The loop is
// needed because data may arrive before a complete line does.
std::string SwayDesktop::Pointer(const QString& command) {
  if (FPointer.state() != QProcess::Running) return "the virtual pointer is not running";
  FPointer.write((command + "\n").toLatin1());
  while (!FPointer.canReadLine())
    if (!FPointer.waitForReadyRead(5000)) return "the virtual pointer did not answer " + command.toStdString();
  const QByteArray answer = FPointer.readLine().trimmed();
  return answer == "ok" ? std::string() : "the virtual pointer said " + answer.toStdString();
}

std::string SwayDesktop::MovePointer(QPoint to) { return Pointer(QString("move %1 %2").arg(to.x()).arg(to.y())); }

// Returns at once while wtype keeps the key down. The caller must keep the process until it ends,
// since destroying a running QProcess kills it. "shift+Up" for 1500 ms gives -s 300 -M shift -P Up
// -s 1500 -p Up -m shift.
std::unique_ptr<QProcess> SwayDesktop::HoldKey(const QString& key, milliseconds hold) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(ToolEnvironment());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // Without the pause the compositor misses the first press of a new virtual keyboard.
  QStringList parts = key.split('+');
  const QString name = parts.takeLast();
  QStringList args{"-s", "300"};
  for (const QString& modifier : parts) args << "-M" << modifier;
  args << "-P" << name << "-s" << QString::number(hold.count()) << "-p" << name;
  for (const QString& modifier : parts) args << "-m" << modifier;
  process->start("wtype", args);
  return process;
}

// One wtype run serves all the keys, so the opening pause is paid once, and the five seconds cover
// the whole sequence.
std::string SwayDesktop::TapKeys(const QStringList& keys) {
  // Without the pause the compositor misses the first press of a new virtual keyboard.
  QStringList args{"-s", "300"};
  // Modifiers are let go after each key so they do not reach the next: "shift+a", "b" gives -M
  // shift -k a -m shift -k b.
  for (const QString& key : keys) {
    QStringList parts = key.split('+');
    const QString name = parts.takeLast();
    for (const QString& modifier : parts) args << "-M" << modifier;
    args << "-k" << name;
    for (const QString& modifier : parts) args << "-m" << modifier;
  }
  QProcess wtype;
  wtype.setProcessEnvironment(ToolEnvironment());
  wtype.setProcessChannelMode(QProcess::MergedChannels);
  wtype.start("wtype", args);
  if (!wtype.waitForFinished(5000) || wtype.exitCode() != 0)
    return "wtype " + args.join(' ').toStdString() + ": " + wtype.readAll().toStdString();
  return {};
}

// Passes the name on whole: unlike TapKeys it does not split at '+', so it takes no modifiers.
std::string SwayDesktop::TypeKey(const QString& key) const {
  QProcess wtype;
  wtype.setProcessEnvironment(ToolEnvironment());
  wtype.setProcessChannelMode(QProcess::MergedChannels);
  wtype.start("wtype", {"-s", "300", "-k", key});
  if (!wtype.waitForFinished(5000) || wtype.exitCode() != 0)
    return "wtype -k " + key.toStdString() + ": " + wtype.readAll().toStdString();
  return {};
}

}  // namespace e2e
