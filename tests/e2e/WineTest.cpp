// The real program on a desktop with a window manager, as a Windows user meets it under Wine:
// the window shows frame 1, a drag one notch up steps every 700 ms until it is let go, an empty
// frame file opens the error box and the viewer goes on after Enter, and Enter ends the program
// with status 0; and, given the installer, the program installed, run and uninstalled. Judged
// by what the screen shows and by a plain clock; each step's times are printed.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"
#include "tests/e2e/WineProgram.h"

namespace e2e {

namespace {
QString& ProgramFile() {
  static QString file = ZOOMING_PROGRAM;
  return file;
}
QString& InstallerFile() {
  static QString file;
  return file;
}
}  // namespace

void SetProgramUnderTest(const QString& path) { ProgramFile() = path; }
bool UnderWine() { return ProgramFile().endsWith(".exe", Qt::CaseInsensitive); }
QString ProgramCommand() { return UnderWine() ? QString("wine") : ProgramFile(); }
QStringList ProgramCommandArguments() { return UnderWine() ? QStringList{ProgramFile()} : QStringList{}; }
void SetInstallerUnderTest(const QString& path) { InstallerFile() = path; }
QString InstallerUnderTest() { return InstallerFile(); }

namespace {

using namespace std::chrono_literals;

// One step's time, printed for the record of the run.
void Report(const std::string& what, long ms) { std::cout << "[  timing  ] " << what << ": " << ms << " ms\n"; }

class OnTheDesktop : public ViewerOnScreen {
 protected:
  QString Program() const override { return ProgramCommand(); }
  QStringList Arguments() const override { return ProgramCommandArguments(); }
  // Wine shows the window's background before its controls, each a window of its own, black
  // until it paints itself: painted once none of them is black all over.
  bool Painted(const QImage& client) const override {
    const QRgb black = qRgb(0, 0, 0);
    const QRect button(kCloseButton - QPoint(10, 5), QSize(20, 10));
    return ViewerOnScreen::Painted(client) && !IsUniform(client.copy(kViewInClient), black) &&
           !IsUniform(client.copy(kSliderInClient), black) && !IsUniform(client.copy(button), black);
  }

  // The frame file as djpeg decodes it, or a null picture when it cannot.
  static QImage Djpeg(const QString& path) {
    QProcess djpeg;
    djpeg.start("djpeg", {"-ppm", path});
    if (!djpeg.waitForFinished(10000) || djpeg.exitStatus() != QProcess::NormalExit || djpeg.exitCode() != 0) return {};
    return QImage::fromData(djpeg.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
  }

  // Holds the thumb one notch up (Position 4: forward every 700 ms).
  void DragOneNotchUp() {
    ASSERT_NO_FATAL_FAILURE(PressThumb());
    ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(60));
  }

  // The error boxes on the screen: the program's windows named as it is, but its main window.
  QStringList ErrorBoxes() const {
    QStringList boxes;
    const CommandResult search = Xdotool({"search", "--onlyvisible", "--name", "^Zooming$"});
    for (const QByteArray& line : search.Output.split('\n')) {
      const QString window = QString::fromLatin1(line.trimmed());
      if (!window.isEmpty() && window != FWindowId) boxes << window;
    }
    return boxes;
  }
};

TEST_F(OnTheDesktop, TheWindowOpensWithItsSignsAndAnEmptyViewThenShowsFrame1AsDjpegDecodesIt) {
  Report("window on the screen, painted, after launch", Ms(FFirstPaintAt - FLaunch));
  EXPECT_TRUE(IsUniform(FFirstPaint.copy(kViewInClient), FBackground)) << "the view is not empty when the window opens";
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  Report("frame 1 on show after the window was painted", Ms(Clock::now() - FFirstPaintAt));

  // The slider's signs beside it, each a label in the window's font: a few dark strokes on the
  // background, in whatever font the system has. (The outline around the slider crosses the
  // top row of "+" and the bottom rows of "-": left out.)
  struct Sign {
    const char* Text;
    QRect Place;  // in the client area
  };
  const QImage client = Grab(FClient);
  for (const Sign& sign : {Sign{"+", {38, 65, 11, 19}}, Sign{"-", {40, 240, 7, 16}}, Sign{"0", {72, 152, 11, 20}}}) {
    const QImage label = client.copy(sign.Place);
    int ink = 0;
    int face = 0;
    for (int y = 0; y < label.height(); ++y)
      for (int x = 0; x < label.width(); ++x) {
        if (qGray(label.pixel(x, y)) < qGray(FBackground) - 100) ++ink;
        if ((label.pixel(x, y) & 0xFFFFFF) == (FBackground & 0xFFFFFF)) ++face;
      }
    EXPECT_GE(ink, 3) << "the label \"" << sign.Text << "\" shows no text";
    EXPECT_GE(face, label.width() * label.height() / 2) << "the label \"" << sign.Text << "\" is not on the background";
  }

  // The view draws the picture's top-left part at its own size; pixels as djpeg decodes them.
  const QImage decoded = Djpeg(QString(ZOOMING_FRAMES_DIR) + "/1.jpg");
  ASSERT_FALSE(decoded.isNull()) << "djpeg cannot decode the sample's 1.jpg";
  ASSERT_GE(decoded.width(), kViewInClient.width());
  ASSERT_GE(decoded.height(), kViewInClient.height());
  const QImage expected = decoded.copy(QRect(QPoint(0, 0), kViewInClient.size()));
  const QImage view = Grab(View());
  ASSERT_EQ(view.size(), expected.size());
  int differing = 0;
  int worst = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const QRgb a = view.pixel(x, y);
      const QRgb b = expected.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      if (d != 0) ++differing;
      worst = std::max(worst, d);
    }
  std::cout << "[  pixels  ] view against djpeg: " << differing << " of " << view.width() * view.height()
            << " pixels differ, by " << worst << " at most\n";
  // The same libjpeg-turbo, with the same settings, decodes for the program and for djpeg.
  EXPECT_EQ(differing, 0) << "the view does not show 1.jpg as djpeg decodes it";
}

TEST_F(OnTheDesktop, DraggingOneNotchUpStepsEvery700msUntilReleased) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(PressThumb());
  const auto moved = Clock::now();
  ASSERT_NO_FATAL_FAILURE(MovePointerOnSlider(60));
  ASSERT_NO_FATAL_FAILURE(ExpectThumbAt(kThumbTop[4]));
  int last = 0;
  const std::vector<long> at = Steps(moved, +1, 3, 3s, last);
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times";
  for (size_t i = 0; i < at.size(); ++i)
    Report("frame " + std::to_string(i + 2) + " after the move", at[i]);
  // The new interval (700 ms, from the 500 ms at rest) restarts the countdown.
  EXPECT_NEAR(at[0], 700, kTolerance.count());
  for (size_t i = 1; i < at.size(); ++i)
    EXPECT_NEAR(at[i] - at[i - 1], 700, kTolerance.count()) << "between frames " << i + 1 << " and " << i + 2;

  const auto released = Clock::now();
  ASSERT_NO_FATAL_FAILURE(ReleaseButton());
  ExpectSpringsBackAndStops();
  EXPECT_EQ(ShownFrame(), last) << "the view moved on after the release";
  Report("the thumb back at the centre and 1.5 s without a step, from the release", Ms(Clock::now() - released));
}

// An empty frame file loads, and fails when the view draws it: the error box opens as the jog
// reaches frame 3; Enter closes it, and the viewer goes on.
class EmptyFrame3 : public OnTheDesktop {
 protected:
  void BeforeStart() override {
    QFile frame(FDir.filePath("3.jpg"));
    ASSERT_TRUE(frame.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
};

TEST_F(EmptyFrame3, OpensTheErrorBoxAndAfterEnterTheViewerGoesOn) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  EXPECT_TRUE(ErrorBoxes().isEmpty()) << "a box opened before frame 3 came on show";
  const auto moved = Clock::now();
  ASSERT_NO_FATAL_FAILURE(DragOneNotchUp());
  const QString box = WaitForErrorBox(3s);
  ASSERT_FALSE(box.isEmpty()) << "no error box opened as frame 3 came on show";
  Report("error box on the screen after the move", Ms(Clock::now() - moved));
  // Frame 3 comes at the second step.
  EXPECT_NEAR(Ms(Clock::now() - moved), 1400, 300);

  // A box of the program's own, titled as it (the search above), over its main window.
  const CommandResult xprop = RunTool("xprop", {"-id", box, "WM_TRANSIENT_FOR"});
  ASSERT_TRUE(xprop.Finished && xprop.ExitCode == 0) << xprop.Output.toStdString();
  bool ok = false;
  const qulonglong transientFor = QString::fromLatin1(xprop.Output).trimmed().section("# ", 1).toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << xprop.Output.toStdString();
  EXPECT_EQ(transientFor, FWindowId.toULongLong()) << "the box is not transient for the main window";

  ASSERT_NO_FATAL_FAILURE(ReleaseButton());
  ASSERT_EQ(TheDesktop().Focus(box), "");
  const auto enter = Clock::now();
  ASSERT_EQ(TheDesktop().TapKeys({"Return"}), "");
  ASSERT_TRUE(WaitUntil([&] { return !ErrorBoxes().contains(box); }, 3s)) << "Enter did not close the box";
  Report("the box gone after Enter", Ms(Clock::now() - enter));
  ASSERT_EQ(FProgram.state(), QProcess::Running) << "the program ended with the box";

  // The thumb is back at the centre; the view stays on the frame it stopped at: the empty
  // frame 3 (the window's background) or, were the drag held on through the box, a later one.
  ExpectThumbAt(kCentreTop);
  Pause(200ms);
  int stoppedAt = ShownFrame();
  if (stoppedAt == 0) {
    ASSERT_TRUE(IsUniform(Grab(View()), FBackground)) << "the view shows neither a frame nor the empty frame 3";
    stoppedAt = 3;
  }
  ASSERT_GE(stoppedAt, 3);
  ASSERT_LT(stoppedAt, 8) << "the drag went on to the last frame";
  std::cout << "[  frames  ] stopped at frame " << stoppedAt << " with the box\n";

  // A new drag steps on from there at the same pace, and opens no box. The timer kept its
  // 700 ms, so its countdown was not restarted: the first step comes within an interval.
  const auto again = Clock::now();
  ASSERT_NO_FATAL_FAILURE(DragOneNotchUp());
  std::vector<long> at;
  for (const int frame : {stoppedAt + 1, stoppedAt + 2}) {
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == frame; }, 700ms + 2 * kTolerance))
        << "a new drag did not step on to frame " << frame;
    at.push_back(Ms(Clock::now() - again));
  }
  Report("frame " + std::to_string(stoppedAt + 1) + " after a new drag", at[0]);
  Report("frame " + std::to_string(stoppedAt + 2) + " after a new drag", at[1]);
  EXPECT_LE(at[0], 700 + kTolerance.count());
  EXPECT_NEAR(at[1] - at[0], 700, kTolerance.count());
  ASSERT_NO_FATAL_FAILURE(ReleaseButton());
  ExpectSpringsBackAndStops();
  EXPECT_TRUE(ErrorBoxes().isEmpty()) << "another box opened";
}

TEST_F(OnTheDesktop, EnterPressesFermerAndTheProgramEndsWithStatus0) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  const auto enter = Clock::now();
  ASSERT_EQ(TheDesktop().TapKeys({"Return"}), "");
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the program is still running";
  Report("the program ended after Enter", Ms(Clock::now() - enter));
  EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProgram.exitCode(), 0);
  EXPECT_TRUE(WindowGone()) << "the window is still on the screen";
}


// The installed program: installed silently (/S), it runs from Program Files on the installed
// sample; once uninstalled silently, drive C: holds what it held before. (What the installer
// puts where, and what the uninstaller removes by name, the Windows pass's package tests check.)
class Installed : public OnTheDesktop {
 protected:
  static constexpr const char* kFolder = "C:\\Program Files\\Zooming";
  static constexpr const char* kUninstaller = "C:\\Program Files\\Zooming\\uninstall.exe";

  void SetUp() override {
    if (InstallerUnderTest().isEmpty()) GTEST_SKIP() << "no installer given (--installer=SETUP.exe)";
    ASSERT_TRUE(UnderWine()) << "the installer is tried with the Windows program: give zooming.exe too";
    FPrefix = qEnvironmentVariable("WINEPREFIX");
    ASSERT_FALSE(FPrefix.isEmpty()) << "WINEPREFIX names no Wine prefix";
    // Wine copies a shortcut into the menus of this machine's user: into folders of the test's
    // own instead. (Turned off, Wine waits 10 s for it with every shortcut the installer makes.)
    ASSERT_TRUE(FMenus.isValid());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      FSaved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      qputenv(name, QFile::encodeName(FMenus.filePath(name)));
    }
    ASSERT_NO_FATAL_FAILURE(OnTheDesktop::SetUp());
  }
  void TearDown() override {
    OnTheDesktop::TearDown();
    // A test stopped half way does not leave the program installed for the next run.
    if (!FPrefix.isEmpty() && QFileInfo::exists(InPrefix(kUninstaller))) {
      RunTool("wine", {kUninstaller, "/S"}, 60s);
      WaitUntil([&] { return !QFileInfo::exists(InPrefix(kFolder)); }, 30s);
    }
    for (const Saved& v : FSaved) {
      if (v.Set) qputenv(v.Name, v.Value);
      else qunsetenv(v.Name);
    }
  }

  // Installs before the program starts; the program is the installed one.
  void BeforeStart() override {
    ASSERT_FALSE(QFileInfo::exists(InPrefix(kFolder))) << "already installed";
    FBefore = FilesOnDriveC();
    const auto start = Clock::now();
    const CommandResult r = RunTool("wine", {InstallerUnderTest(), "/S"}, 60s);
    ASSERT_TRUE(r.Finished && r.ExitCode == 0) << "the installer failed: " << r.Output.toStdString();
    Report("installed with /S", Ms(Clock::now() - start));
  }
  QString Program() const override { return "wine"; }
  QStringList Arguments() const override {
    return {QString(kFolder) + "\\zooming.exe", QString(kFolder) + "\\sample"};
  }

  // Where a path on drive C: stands in the prefix.
  QString InPrefix(const QString& windowsPath) const {
    return FPrefix + "/drive_c/" + QString(windowsPath).mid(3).replace('\\', '/');
  }
  // Every file and folder on drive C:, but the temporary folders: the uninstaller runs from a
  // copy of itself there, which Windows removes at its next start.
  QStringList FilesOnDriveC() const {
    QStringList files;
    const QDir drive(FPrefix + "/drive_c");
    QDirIterator it(drive.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = drive.relativeFilePath(it.next());
      if (!path.contains("/Temp", Qt::CaseInsensitive)) files << path;
    }
    files.sort();
    return files;
  }

  struct Saved {
    const char* Name;
    QByteArray Value;
    bool Set;
  };
  QTemporaryDir FMenus;
  std::vector<Saved> FSaved;
  QString FPrefix;
  QStringList FBefore;
};

TEST_F(Installed, RunsFromProgramFilesAndTheUninstallerLeavesNothing) {
  // The installed program, on the installed sample.
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  Report("frame 1 of the installed sample after launch", Ms(Clock::now() - FLaunch));
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_EQ(TheDesktop().TapKeys({"Return"}), "");
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the installed program is still running";
  EXPECT_EQ(FProgram.exitCode(), 0);

  // The uninstaller hands over to its copy and returns at once: its work is done once the
  // folder is gone.
  const auto start = Clock::now();
  const CommandResult r = RunTool("wine", {kUninstaller, "/S"}, 60s);
  ASSERT_TRUE(r.Finished && r.ExitCode == 0) << "the uninstaller failed: " << r.Output.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(InPrefix(kFolder)); }, 30s))
      << "the program's folder is still there";
  Report("uninstalled with /S", Ms(Clock::now() - start));
  const QStringList after = FilesOnDriveC();
  QStringList left;
  for (const QString& file : after)
    if (!FBefore.contains(file)) left << file;
  EXPECT_TRUE(left.isEmpty()) << "left on drive C: " << left.join(", ").toStdString();
}

}  // namespace
}  // namespace e2e
