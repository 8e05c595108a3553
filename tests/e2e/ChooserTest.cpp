// The folder chooser that the menu entry asks for (--choose), on the real program: where it
// starts, what choosing a folder shows, and a cancel that ends the program quietly. The dialog is
// Qt's own here (no desktop theme or portal on the test's display), driven with xdotool.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class Chooser : public testing::Test {
 protected:
  static void SetUpTestSuite() { FSampleLoaded = FSample.Load(ZOOMING_FRAMES_DIR); }

  void SetUp() override {
    ASSERT_TRUE(FSampleLoaded) << "cannot read the sample frames in " << ZOOMING_FRAMES_DIR;
    ASSERT_TRUE(FDir.isValid());
    const QDir dir(FDir.path());
    // The working folder holds no frames: a chooser that started there would show none.
    ASSERT_TRUE(dir.mkdir("start") && dir.mkdir("runtime") && dir.mkdir("reversed"));
    QFile::setPermissions(FDir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A sequence of its own: the sample's frames in reverse order, so its 1.jpg is the sample's 8.
    for (int i = 1; i <= 8; ++i) {
      ASSERT_TRUE(QFile::copy(QString(ZOOMING_FRAMES_DIR "/%1.jpg").arg(9 - i),
                              FDir.filePath(QString("reversed/%1.jpg").arg(i))));
    }
  }

  void TearDown() override {
    if (FProgram.state() != QProcess::NotRunning) {
      FProgram.kill();
      FProgram.waitForFinished(5000);
    }
  }

  void Start(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
    // No desktop's theme, so Qt's own dialog opens whatever desktop the tests run from.
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) env.remove(name);
    FProgram.setProcessEnvironment(env);
    FProgram.setWorkingDirectory(FDir.filePath("start"));
    FProgram.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProgram.start(ZOOMING_PROGRAM, args);
    ASSERT_TRUE(FProgram.waitForStarted(5000)) << ZOOMING_PROGRAM;
  }

  // Waits for the chooser's window and gives it the keyboard.
  void FocusChooser() {
    const CommandResult search = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Choisir le dossier"}, 10s);
    ASSERT_TRUE(search.Finished && search.ExitCode == 0) << "no folder chooser: " << search.Output.toStdString();
    const QString id = QString::fromLatin1(search.Output.split('\n').value(0)).trimmed();
    Key({"windowfocus", "--sync", id});
  }

  void Key(const QStringList& args) {
    const CommandResult r = Xdotool(args);
    ASSERT_TRUE(r.Finished && r.ExitCode == 0) << "xdotool " << args.join(' ').toStdString() << ": " << r.Output.toStdString();
  }

  // Waits until the viewer's view shows that frame of the sample sequence.
  bool ViewShows(int frame) {
    QRect client;
    QString id;
    if (!TheDesktop().FindViewer(client, id).empty()) return false;
    const QRect view = kViewInClient.translated(client.topLeft());
    return WaitUntil([&] { return FSample.Identify(Grab(view)) == frame; }, 10s);
  }

  static FrameSet FSample;
  static bool FSampleLoaded;
  QTemporaryDir FDir;
  QProcess FProgram;
};

FrameSet Chooser::FSample;
bool Chooser::FSampleLoaded = false;

TEST_F(Chooser, StartsInTheSampleSequence) {
  ASSERT_NO_FATAL_FAILURE(Start({"--choose"}));
  ASSERT_NO_FATAL_FAILURE(FocusChooser());
  // Enter takes the folder the chooser shows.
  ASSERT_NO_FATAL_FAILURE(Key({"key", "Return"}));
  EXPECT_TRUE(ViewShows(1)) << "the sample's first frame never showed";
}

TEST_F(Chooser, ShowsTheFramesOfTheFolderChosen) {
  ASSERT_NO_FATAL_FAILURE(Start({"--choose"}));
  ASSERT_NO_FATAL_FAILURE(FocusChooser());
  // The trailing slash leaves the name completer nothing to offer.
  ASSERT_NO_FATAL_FAILURE(Key({"type", "--delay", "5", FDir.filePath("reversed") + "/"}));
  ASSERT_NO_FATAL_FAILURE(Key({"key", "Return"}));
  EXPECT_TRUE(ViewShows(8)) << "the chosen folder's 1.jpg never showed";
}

TEST_F(Chooser, OpensNotWhenTheEntryGivesAFolder) {
  ASSERT_NO_FATAL_FAILURE(Start({"--choose", FDir.filePath("reversed")}));
  EXPECT_TRUE(ViewShows(8)) << "the folder's 1.jpg never showed";
  const CommandResult search = Xdotool({"search", "--onlyvisible", "--name", "^Choisir le dossier"});
  EXPECT_NE(search.ExitCode, 0) << "a chooser opened although a folder was given";
}

TEST_F(Chooser, CancelEndsTheProgramQuietly) {
  ASSERT_NO_FATAL_FAILURE(Start({"--choose"}));
  ASSERT_NO_FATAL_FAILURE(FocusChooser());
  ASSERT_NO_FATAL_FAILURE(Key({"key", "Escape"}));
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "still running after the chooser was cancelled";
  EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProgram.exitCode(), 0);
  EXPECT_EQ(FProgram.readAllStandardOutput().toStdString() + FProgram.readAllStandardError().toStdString(), "");
}

}  // namespace
}  // namespace e2e
