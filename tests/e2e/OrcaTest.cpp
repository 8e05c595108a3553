// What a blind user hears: the real program with Orca, the screen reader of the Debian
// desktop, at its default settings, on a private X display, D-Bus session and accessibility
// bus, with speech going to a null sound card. What Orca says is read from its debug file
// ("SPEECH OUTPUT" lines, with the time each was sent to speech). One Orca session and one
// run of the program serve every scene, in order: the opening, flat review of the slider's
// line, Up held, Page Up held to the last frame, "where am I", Home and one tap of L, which
// runs the shuttle to the last frame, and Enter, which closes the window.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/AccessibilityBus.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/ViewerTexts.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;


// One line of speech: when Orca sent it (milliseconds since midnight, the system clock) and
// what it said.
struct Utterance {
  int At = 0;
  QString Text;
};

int Now() { return QTime::currentTime().msecsSinceStartOfDay(); }

QString Show(const std::vector<Utterance>& lines) {
  QString text;
  for (const Utterance& u : lines) text += QTime::fromMSecsSinceStartOfDay(u.At).toString("HH:mm:ss.zzz") + "  '" + u.Text + "'\n";
  return text;
}

// A frame announcement: "notification Image 5 sur 8." and, at the ends, ", première image" or
// ", dernière image" before the full stop. 0 when the line is none.
int FrameOf(const Utterance& u) {
  static const QRegularExpression pattern("^notification Image ([1-8]) sur 8(, première image|, dernière image)?\\.$");
  const auto m = pattern.match(u.Text);
  if (!m.hasMatch()) return 0;
  const int frame = m.captured(1).toInt();
  const QString end = frame == 1 ? ", première image" : frame == 8 ? ", dernière image" : "";
  return m.captured(2) == end ? frame : 0;
}

class OrcaSession {
 public:
  // Why Orca cannot run here, or empty when it can.
  static std::string Missing() {
    for (const char* path : {"/usr/bin/orca", "/usr/bin/speech-dispatcher", "/usr/bin/openbox"})
      if (!QFile::exists(path)) return std::string(path) + " is not installed (scripts/setup.sh installs it)";
    if (!QDir("/etc/speech-dispatcher").exists()) return "/etc/speech-dispatcher is missing";
    return {};
  }

  bool Start(std::string& error) {
    if (!FHome.isValid()) return (error = "no temporary folder", false);
    // Orca's settings, speech-dispatcher's and the sound card are the session's own.
    const QDir home(FHome.path());
    home.mkpath("runtime");
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.mkpath(".config/speech-dispatcher");
    QProcess copy;
    copy.start("cp", {"-r", "/etc/speech-dispatcher/.", home.filePath(".config/speech-dispatcher")});
    if (!copy.waitForFinished(5000) || copy.exitCode() != 0) return (error = "cannot copy /etc/speech-dispatcher", false);
    // Speech goes to ALSA's null device: without a sound card speech-dispatcher would hang Orca.
    QFile conf(home.filePath(".config/speech-dispatcher/speechd.conf"));
    if (!conf.open(QIODevice::ReadOnly)) return (error = "no speechd.conf", false);
    QString text = QString::fromUtf8(conf.readAll());
    conf.close();
    text.replace(QRegularExpression("^#?\\s*AudioOutputMethod .*$", QRegularExpression::MultilineOption), "");
    text += "\nAudioOutputMethod \"alsa\"\n";
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return (error = "cannot write speechd.conf", false);
    conf.write(text.toUtf8());
    conf.close();
    QFile asound(home.filePath(".asoundrc"));
    if (!asound.open(QIODevice::WriteOnly)) return (error = "cannot write .asoundrc", false);
    asound.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
    asound.close();

    if (!FBus.Start(error)) return false;
    FEnvironment = FBus.Environment();
    FEnvironment.insert("HOME", FHome.path());
    FEnvironment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    FEnvironment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    FEnvironment.insert("XDG_CACHE_HOME", home.filePath(".cache"));
    FEnvironment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));

    // A window manager gives the window the keyboard and tells Orca it is active.
    if (!StartChild(FWindowManager, "openbox", {}, error)) return false;
    FLog = home.filePath("orca-debug.txt");
    if (!StartChild(FOrca, "/usr/bin/python3", {ZOOMING_ORCA_LAUNCHER, "--debug", "--debug-file=" + FLog}, error)) {
      return false;
    }
    if (!WaitUntil([&] { return !Transcript().empty(); }, 20s)) {
      return (error = "Orca said nothing within 20 s: " + QString::fromUtf8(FOrca.readAll()).toStdString(), false);
    }
    return true;
  }

  void Stop() {
    for (QProcess* p : {&FOrca, &FWindowManager}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(1000);
      }
    }
    // Orca started speech-dispatcher, which stays on its own for a while: it goes with us.
    QFile pid(QDir(FHome.path()).filePath("runtime/speech-dispatcher/pid/speech-dispatcher.pid"));
    if (pid.open(QIODevice::ReadOnly)) {
      const pid_t daemon = pid.readAll().trimmed().toInt();
      if (daemon > 0) kill(daemon, SIGTERM);
    }
    FBus.Stop();
  }

  // The environment of a program on the session (and its accessibility bus).
  QProcessEnvironment Environment() const { return FEnvironment; }

  // Everything Orca has said so far, in order.
  std::vector<Utterance> Transcript() const {
    std::vector<Utterance> lines;
    QFile file(FLog);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    static const QRegularExpression speech("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{3})\\d* - SPEECH OUTPUT: '(.*)'\\s*\\[?\\{");
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine());
      const auto m = speech.match(line);
      if (!m.hasMatch()) continue;
      const int at = ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000 +
                     m.captured(4).toInt();
      lines.push_back({at, m.captured(5)});
    }
    return lines;
  }

  // Lines of Orca's debug file that hold text.
  int LogLinesWith(const QString& text) const {
    QFile file(FLog);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int count = 0;
    while (!file.atEnd())
      if (QString::fromUtf8(file.readLine()).contains(text)) ++count;
    return count;
  }

 private:
  bool StartChild(QProcess& process, const QString& program, const QStringList& args, std::string& error) {
    process.setProcessEnvironment(FEnvironment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, args);
    if (!process.waitForStarted(5000)) return (error = "cannot start " + program.toStdString(), false);
    return true;
  }

  QTemporaryDir FHome;
  AccessibilityBus FBus;
  QProcessEnvironment FEnvironment;
  QProcess FWindowManager;
  QProcess FOrca;
  QString FLog;
};

class OrcaHears : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    FMissing = OrcaSession::Missing();
    if (!FMissing.empty()) return;
    FSession = new OrcaSession;
    FStarted = FSession->Start(FError);
  }
  static void TearDownTestSuite() {
    // The whole transcript, for whoever reads the log.
    if (FSession != nullptr) std::printf("What Orca said:\n%s", Show(FSession->Transcript()).toUtf8().constData());
    if (FProgram != nullptr && FProgram->state() != QProcess::NotRunning) {
      FProgram->kill();
      FProgram->waitForFinished(5000);
    }
    delete FProgram;
    FProgram = nullptr;
    if (FSession != nullptr) FSession->Stop();
    delete FSession;
    FSession = nullptr;
    delete FFolder;
    FFolder = nullptr;
  }

  void SetUp() override {
    if (!FMissing.empty()) GTEST_SKIP() << "Orca cannot run here: " << FMissing;
    ASSERT_TRUE(FStarted) << FError;
  }

  // Starts the program in a folder of the sample frames, on the session.
  static void StartProgram() {
    FFolder = new QTemporaryDir;
    ASSERT_TRUE(FFolder->isValid());
    for (int i = 1; i <= 8; ++i) {
      const QString name = QString::number(i) + ".jpg";
      ASSERT_TRUE(QFile::copy(QString(ZOOMING_FRAMES_DIR) + "/" + name, FFolder->filePath(name)));
    }
    QProcessEnvironment env = FSession->Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    FProgram = new QProcess;
    FProgram->setProcessEnvironment(env);
    FProgram->setWorkingDirectory(FFolder->path());
    FProgram->setProcessChannelMode(QProcess::ForwardedChannels);
    FProgram->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProgram->start(ZOOMING_PROGRAM, {});
    ASSERT_TRUE(FProgram->waitForStarted(5000)) << ZOOMING_PROGRAM;
  }

  static void ExpectProgramRuns() {
    ASSERT_TRUE(FProgram != nullptr && FProgram->state() == QProcess::Running) << "the program is not running";
  }

  // What Orca said from line from on, but for its echo of the keys pressed ("page up "), which
  // alone ends in a space.
  static std::vector<Utterance> SaidSince(size_t from) {
    std::vector<Utterance> said;
    const std::vector<Utterance> all = FSession->Transcript();
    for (size_t i = from; i < all.size(); ++i)
      if (!all[i].Text.endsWith(' ')) said.push_back(all[i]);
    return said;
  }
  static size_t Mark() { return FSession->Transcript().size(); }

  // Waits until the last line said since from is text.
  static bool WaitForLast(size_t from, const QString& text, milliseconds timeout) {
    return WaitUntil(
        [&] {
          const auto said = SaidSince(from);
          return !said.empty() && said.back().Text == text;
        },
        timeout);
  }

  // Holds key for hold, then lets go; returns when it let go (the system clock).
  static int Hold(const QString& key, milliseconds hold) {
    Xdotool({"keydown", key});
    Pause(hold);
    Xdotool({"keyup", key});
    return Now();
  }

  static std::string FMissing;
  static std::string FError;
  static bool FStarted;
  static OrcaSession* FSession;
  static QTemporaryDir* FFolder;
  static QProcess* FProgram;
  static int FFrameAfterUp;
};

std::string OrcaHears::FMissing;
std::string OrcaHears::FError;
bool OrcaHears::FStarted = false;
OrcaSession* OrcaHears::FSession = nullptr;
QTemporaryDir* OrcaHears::FFolder = nullptr;
QProcess* OrcaHears::FProgram = nullptr;
int OrcaHears::FFrameAfterUp = 0;

// The window's name and what it is for, with the keys of the jog; then the close button, which
// has the focus. The first frame, shown at start, is not announced over it.
TEST_F(OrcaHears, OpeningSaysWhatTheWindowIsForAndWhichKeysJog) {
  const size_t from = Mark();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(WaitForLast(from, "Fermer push button.", 15s)) << Show(SaidSince(from)).toStdString();
  Pause(1500ms);
  std::vector<QString> said;
  for (const Utterance& u : SaidSince(from)) said.push_back(u.Text);
  EXPECT_EQ(said, (std::vector<QString>{"Zooming frame.", QString(kWindowDescription) + ".", "Fermer push button."}))
      << Show(SaidSince(from)).toStdString();
}

// Flat review (keypad Up: the current line, keypad Home: the line above) reads the slider's line: the slider with its
// value, the centre of 0 to 6, and the label beside it.
TEST_F(OrcaHears, FlatReviewReadsTheSlidersValue) {
  ASSERT_NO_FATAL_FAILURE(ExpectProgramRuns());
  const size_t from = Mark();
  Xdotool({"key", "KP_Up"});  // the line of the focus, the close button's
  ASSERT_TRUE(WaitForLast(from, "Fermer", 5s)) << Show(SaidSince(from)).toStdString();
  Xdotool({"key", "KP_Home"});
  ASSERT_TRUE(WaitForLast(from, "-", 5s)) << Show(SaidSince(from)).toStdString();
  Xdotool({"key", "KP_Home"});
  ASSERT_TRUE(WaitForLast(from, "slider 50 percent. 0", 5s)) << Show(SaidSince(from)).toStdString();
  EXPECT_EQ(FSession->LogLinesWith("doesn't implement AtspiValue"), 0);
}

// At one notch each step is spoken as it comes, every 700 ms; letting go speaks the frame
// the jog stopped on.
TEST_F(OrcaHears, UpHeldSpeaksEachStepAndTheFrameAtTheRelease) {
  ASSERT_NO_FATAL_FAILURE(ExpectProgramRuns());
  const size_t from = Mark();
  const int released = Hold("Up", 2500ms);
  Pause(1500ms);
  const std::vector<Utterance> said = SaidSince(from);
  SCOPED_TRACE(Show(said).toStdString());
  ASSERT_GE(said.size(), 2u);
  for (const Utterance& u : said) ASSERT_NE(FrameOf(u), 0) << "not a frame: " << u.Text.toStdString();
  // Steps at 0.7, 1.4 and 2.1 s of a 2.5 s hold: frames 2, 3 and 4 (3 on a slow machine).
  const size_t steps = said.size() - 1;
  EXPECT_TRUE(steps == 2 || steps == 3) << steps << " steps";
  for (size_t i = 0; i < steps; ++i) EXPECT_EQ(FrameOf(said[i]), static_cast<int>(i) + 2);
  for (size_t i = 1; i < steps; ++i) {
    EXPECT_NEAR(said[i].At - said[i - 1].At, 700, 150) << "step " << i;
  }
  EXPECT_EQ(said.back().Text, said[steps - 1].Text) << "the release speaks the frame on show";
  EXPECT_NEAR(said.back().At - released, 0, 400) << "the release is spoken at once";
  FFrameAfterUp = FrameOf(said.back());
}

// At three notches the jog steps every 300 ms, faster than speech: a newer frame replaces one
// that waits to be spoken, so what is said keeps up with the pictures and the last frame is
// heard as such, at the end of the sequence and again at the release.
TEST_F(OrcaHears, PageUpHeldToTheLastFrameKeepsUpAndSaysItIsTheLast) {
  ASSERT_NO_FATAL_FAILURE(ExpectProgramRuns());
  ASSERT_GT(FFrameAfterUp, 0) << "the Up scene did not end on a known frame";
  const size_t from = Mark();
  Xdotool({"keydown", "Prior"});
  const bool reached = WaitForLast(from, "notification Image 8 sur 8, dernière image.", 6s);
  Pause(800ms);
  Xdotool({"keyup", "Prior"});
  ASSERT_TRUE(reached);
  Pause(1500ms);
  const std::vector<Utterance> said = SaidSince(from);
  SCOPED_TRACE(Show(said).toStdString());
  ASSERT_GE(said.size(), 2u);
  std::vector<int> frames;
  for (const Utterance& u : said) frames.push_back(FrameOf(u));
  EXPECT_EQ(frames.back(), 8) << "the release speaks the last frame";
  frames.pop_back();
  EXPECT_EQ(frames.back(), 8);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_GT(frames[i], i == 0 ? FFrameAfterUp : frames[i - 1]) << "frames go forward, each once";
  }
  EXPECT_LT(frames.size(), static_cast<size_t>(8 - FFrameAfterUp)) << "every one of the fast steps was queued";
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GE(said[i].At - said[i - 1].At, 550) << "announcements closer than speech can follow";
  }
}

// Where am I, asked with the focus on the close button, tells the frame on show.
TEST_F(OrcaHears, WhereAmITellsTheFrameOnShow) {
  ASSERT_NO_FATAL_FAILURE(ExpectProgramRuns());
  const size_t from = Mark();
  Xdotool({"key", "KP_Enter"});
  ASSERT_TRUE(WaitForLast(from, "Image 8 sur 8, dernière image.", 5s)) << Show(SaidSince(from)).toStdString();
  Pause(500ms);
  std::vector<QString> said;
  for (const Utterance& u : SaidSince(from)) said.push_back(u.Text);
  EXPECT_EQ(said, (std::vector<QString>{"Fermer push button.", "Alt+F", "Image 8 sur 8, dernière image."}))
      << Show(SaidSince(from)).toStdString();
}

// Home goes back to the first frame; one tap of L there runs the shuttle at one notch to the
// last frame with no key held: each step is spoken in order, once, every 700 ms, with no key
// echo but the tap's, and the last frame ends it, said once.
TEST_F(OrcaHears, OneTapOfLAtTheFirstFrameSpeaksEveryStepToTheLast) {
  ASSERT_NO_FATAL_FAILURE(ExpectProgramRuns());
  const size_t home = Mark();
  Xdotool({"key", "Home"});
  ASSERT_TRUE(WaitForLast(home, "notification Image 1 sur 8, première image.", 5s)) << Show(SaidSince(home)).toStdString();
  Pause(1000ms);
  const size_t from = Mark();
  Xdotool({"key", "l"});
  const bool reached = WaitForLast(from, "notification Image 8 sur 8, dernière image.", 10s);
  Pause(2000ms);
  const std::vector<Utterance> all = FSession->Transcript();
  const std::vector<Utterance> tapped(all.begin() + static_cast<long>(from), all.end());
  SCOPED_TRACE(Show(tapped).toStdString());
  ASSERT_TRUE(reached);
  size_t echoes = 0;
  for (const Utterance& u : tapped) echoes += u.Text.endsWith(' ') ? 1 : 0;
  EXPECT_LE(echoes, 1u) << "key echoes besides the tap's";
  const std::vector<Utterance> said = SaidSince(from);
  std::vector<int> frames;
  for (const Utterance& u : said) frames.push_back(FrameOf(u));
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 6, 7, 8})) << "every step, in order, once, and nothing else";
  for (size_t i = 1; i < said.size(); ++i) EXPECT_NEAR(said[i].At - said[i - 1].At, 700, 150) << "step " << i;
}

// Enter presses the close button: the window closes and nothing more is said of it.
TEST_F(OrcaHears, EnterClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(ExpectProgramRuns());
  const size_t from = Mark();
  Xdotool({"key", "Return"});
  ASSERT_TRUE(FProgram->waitForFinished(5000)) << "Enter did not close the window";
  EXPECT_EQ(FProgram->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProgram->exitCode(), 0);
  Pause(1000ms);
  EXPECT_TRUE(SaidSince(from).empty()) << Show(SaidSince(from)).toStdString();
}

}  // namespace
}  // namespace e2e
