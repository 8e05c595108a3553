// The keys a user taps, the same on every desktop (X11 and Wayland): the J/K/L shuttle, which
// steps at its notch's pace with no key held, the frame keys, and a frame file named on the
// command line; judged only by what the screen shows, the steps timed beside a plain periodic
// timer of the test's own.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class Keys : public ViewerOnScreen {
 protected:
  void Tap(const QStringList& keys) { ASSERT_EQ(TheDesktop().TapKeys(keys), ""); }
  // Taps keys and waits until the view shows frame.
  void TapTo(const QStringList& keys, int frame) {
    ASSERT_NO_FATAL_FAILURE(Tap(keys));
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == frame; }, 3s))
        << keys.join(' ').toStdString() << " did not show frame " << frame << "; the view shows " << ShownFrame();
  }
};

std::string Join(const std::vector<long>& values) {
  std::string text;
  for (const long v : values) {
    if (!text.empty()) text += ' ';
    text += std::to_string(v);
  }
  return text;
}

struct ShuttleCase {
  const char* Name;
  QStringList Before;  // taps that put the view where the case starts
  int StartFrame;
  QStringList Taps;
  int Position;
  int Step;
  int IntervalMs;
};

void PrintTo(const ShuttleCase& c, std::ostream* out) { *out << c.Name; }

class Shuttle : public Keys, public testing::WithParamInterface<ShuttleCase> {};

// The taps latch the jog at a notch: the thumb stays there with every key up and the view steps
// at the notch's pace, the countdown of the new interval starting at the tap; K springs it back.
TEST_P(Shuttle, StepsAtTheLatchedNotchsPaceWithNoKeyHeldUntilK) {
  const ShuttleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  if (!c.Before.isEmpty()) {
    ASSERT_NO_FATAL_FAILURE(TapTo(c.Before, c.StartFrame));
  }

  ASSERT_NO_FATAL_FAILURE(Tap(c.Taps));
  // The thumb at the notch: the moment the last tap was taken.
  ASSERT_TRUE(ThumbReaches(kThumbTop[c.Position])) << "the thumb stands at " << ThumbTop();
  const auto latched = Clock::now();

  // The reference: a plain periodic timer with the notch's interval, started at that moment.
  std::vector<long> reference;
  QTimer periodic;
  periodic.setTimerType(Qt::PreciseTimer);
  periodic.setInterval(c.IntervalMs);
  QObject::connect(&periodic, &QTimer::timeout, [&] { reference.push_back(Ms(Clock::now() - latched)); });
  periodic.start();
  std::vector<long> at;
  int current = c.StartFrame;
  while (at.size() < 3 && Clock::now() < latched + milliseconds(3 * c.IntervalMs + 1000)) {
    QCoreApplication::processEvents();
    const int frame = ShownFrame();
    if (frame == 0 || frame == current) continue;
    EXPECT_EQ(frame, current + c.Step) << "after frame " << current;
    at.push_back(Ms(Clock::now() - latched));
    current = frame;
  }
  periodic.stop();
  RecordProperty("steps_ms", Join(at));
  RecordProperty("reference_ms", Join(reference));
  std::printf("%s: steps at %s ms, the reference at %s ms\n", c.Name, Join(at).c_str(), Join(reference).c_str());
  ASSERT_EQ(at.size(), 3u) << "the view did not step three times";
  for (size_t i = 0; i < at.size() && i < reference.size(); ++i)
    EXPECT_NEAR(at[i], reference[i], kTolerance.count()) << "step " << i + 1 << " off the notch's beat";
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], c.IntervalMs, kTolerance.count());
  EXPECT_EQ(ThumbTop(), kThumbTop[c.Position]) << "the thumb left the notch with no key";

  const auto stopped = Clock::now();
  ASSERT_NO_FATAL_FAILURE(Tap({"k"}));
  ASSERT_TRUE(ThumbReaches(kCentreTop)) << "K did not spring the thumb back";
  std::printf("%s: K springs the thumb back %ld ms after the tap began\n", c.Name, Ms(Clock::now() - stopped));
  ExpectSpringsBackAndStops();
}

INSTANTIATE_TEST_SUITE_P(
    Taps, Shuttle,
    testing::Values(ShuttleCase{"LForwardEvery700ms", {}, 1, {"l"}, 4, +1, 700},
                    ShuttleCase{"LLForwardEvery500ms", {}, 1, {"l", "l"}, 5, +1, 500},
                    ShuttleCase{"LLLForwardEvery300ms", {}, 1, {"l", "l", "l"}, 6, +1, 300},
                    ShuttleCase{"JBackEvery700ms", {"End"}, 8, {"j"}, 2, -1, 700}),
    [](const testing::TestParamInfo<ShuttleCase>& info) { return std::string(info.param.Name); });

// At the end of the sequence the shuttle ends by itself: the thumb is back at the centre as the
// last frame shows, and the view stays there.
TEST_F(Keys, TheShuttleEndsAtTheLastFrameWithTheThumbBackAtTheCentre) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_NO_FATAL_FAILURE(TapTo({"End", "Left", "Left"}, 6));
  ASSERT_NO_FATAL_FAILURE(Tap({"l", "l", "l"}));
  ASSERT_TRUE(ThumbReaches(kThumbTop[6]));
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == 8; }, 2s)) << "the shuttle did not reach the last frame";
  const auto last = Clock::now();
  EXPECT_TRUE(ThumbReaches(kCentreTop, 500ms)) << "the thumb stands at " << ThumbTop();
  std::printf("the thumb is back at the centre %ld ms after the last frame was seen\n", Ms(Clock::now() - last));
  ExpectSpringsBackAndStops();
  EXPECT_EQ(ShownFrame(), 8);
}

// A jog key held takes over from the shuttle, and letting it go springs the jog back: the
// shuttle does not come back.
TEST_F(Keys, AHeldJogKeyTakesOverFromTheShuttle) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  ASSERT_NO_FATAL_FAILURE(Tap({"l", "l", "l"}));
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() >= 3; }, 2s));
  std::unique_ptr<QProcess> key = TheDesktop().HoldKey("Down", 2000ms);
  ASSERT_TRUE(key->waitForStarted(5000));
  EXPECT_TRUE(ThumbReaches(kThumbTop[2], 1500ms)) << "the thumb stands at " << ThumbTop();
  int last = 0;
  const std::vector<long> at = Steps(Clock::now(), -1, 1, 1500ms, last);
  EXPECT_EQ(at.size(), 1u) << "holding Down did not step back";
  ASSERT_TRUE(key->waitForFinished(5000)) << "the key never came up";
  ExpectSpringsBackAndStops();
}

struct FrameKeyCase {
  const char* Name;
  QStringList Before;
  int StartFrame;
  const char* Key;
  int Frame;
};

void PrintTo(const FrameKeyCase& c, std::ostream* out) { *out << c.Name; }

class FrameKey : public Keys, public testing::WithParamInterface<FrameKeyCase> {};

// A frame key shows its frame at once and the view stays on it.
TEST_P(FrameKey, ShowsItsFrameAtOnce) {
  const FrameKeyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  if (!c.Before.isEmpty()) {
    ASSERT_NO_FATAL_FAILURE(TapTo(c.Before, c.StartFrame));
  }
  ASSERT_NO_FATAL_FAILURE(Tap({c.Key}));
  const auto tapped = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == c.Frame; }, 1s)) << "the view shows " << ShownFrame();
  std::printf("%s: frame %d seen %ld ms after the tap\n", c.Name, c.Frame, Ms(Clock::now() - tapped));
  EXPECT_LE(Ms(Clock::now() - tapped), kTolerance.count());
  ExpectSpringsBackAndStops();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FrameKey,
    testing::Values(FrameKeyCase{"RightOneForward", {}, 1, "Right", 2},
                    FrameKeyCase{"LeftOneBack", {"End"}, 8, "Left", 7},
                    FrameKeyCase{"LeftAtTheFirstStays", {}, 1, "Left", 1},
                    FrameKeyCase{"RightAtTheLastStays", {"End"}, 8, "Right", 8},
                    FrameKeyCase{"HomeToTheFirst", {"End"}, 8, "Home", 1},
                    FrameKeyCase{"EndToTheLast", {}, 1, "End", 8}),
    [](const testing::TestParamInfo<FrameKeyCase>& info) { return std::string(info.param.Name); });

// A frame file on the command line, as a file manager passes it: the window opens on that
// frame of the file's folder, or on the first for another JPEG file. The program starts in a
// folder without frames, so only the file's own folder can show them.
struct FileCase {
  const char* Name;
  const char* File;
  int CopyOf;  // the frame copied there first, 0: a frame itself
  int Frame;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.Name; }

class FrameFile : public ViewerOnScreen, public testing::WithParamInterface<FileCase> {
 protected:
  QStringList Arguments() const override { return {FDir.filePath(GetParam().File)}; }
  void BeforeStart() override {
    const FileCase& c = GetParam();
    if (c.CopyOf != 0) {
      ASSERT_TRUE(QFile::copy(FDir.filePath(QString::number(c.CopyOf) + ".jpg"), FDir.filePath(c.File)));
    }
    FProgram.setWorkingDirectory(FDir.filePath("runtime"));
  }
};

TEST_P(FrameFile, OpensItsFolderOnItsFrame) {
  const FileCase& c = GetParam();
  int first = 0;
  ASSERT_TRUE(WaitUntil([&] { return (first = ShownFrame()) != 0; }, 3s)) << "no frame ever showed";
  EXPECT_EQ(first, c.Frame) << "the first frame shown";
  ExpectSpringsBackAndStops();
}

INSTANTIATE_TEST_SUITE_P(Arguments, FrameFile,
                         testing::Values(FileCase{"TheThirdFrame", "3.jpg", 0, 3},
                                         FileCase{"TheLastFrame", "8.jpg", 0, 8},
                                         FileCase{"AnotherJpegFile", "photo.jpg", 5, 1}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.Name); });

// A path that is neither a folder nor a JPEG file is refused as before: one line on standard
// error, status 2, and no window of the viewer. Started as the menu entry starts it, the refusal
// also comes in an error box, which Enter closes.
class Refusal : public testing::Test {
 protected:
  void SetUp() override {
    if (!NoDesktopBecause().empty()) GTEST_SKIP() << NoDesktopBecause();
    ASSERT_TRUE(FDir.isValid());
    ASSERT_TRUE(QDir(FDir.path()).mkdir("runtime"));
    QFile::setPermissions(FDir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile notes(FDir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture\n");
  }
  void TearDown() override {
    if (FProgram.state() != QProcess::NotRunning) {
      FProgram.kill();
      FProgram.waitForFinished(5000);
    }
  }
  void Start(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
    TheDesktop().AddEnvironment(env);
    FProgram.setProcessEnvironment(env);
    FProgram.setWorkingDirectory(FDir.path());
    FProgram.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProgram.start(ZOOMING_PROGRAM, args);
    ASSERT_TRUE(FProgram.waitForStarted(5000));
  }
  std::string Line() const { return "zooming: " + FDir.filePath("notes.txt").toStdString() + ": Not a directory\n"; }

  QTemporaryDir FDir;
  QProcess FProgram;
};

TEST_F(Refusal, FromTheMenuEntryComesInABoxAsWellAsOnStandardError) {
  ASSERT_NO_FATAL_FAILURE(Start({"--choose", "--error-box", FDir.filePath("notes.txt")}));
  QRect box;
  QString id;
  ASSERT_EQ(TheDesktop().FindViewer(box, id), "") << "no error box opened";
  EXPECT_NE(box.size(), kClientSize) << "the viewer's window opened";
  EXPECT_TRUE(WaitUntil([&] { return !TheDesktop().IsBare(Grab(box).pixel(box.width() / 2, box.height() / 2)); }, 3s))
      << "the box is not drawn";
  EXPECT_EQ(FProgram.state(), QProcess::Running) << "the program ended before its box was closed";
  ASSERT_EQ(TheDesktop().Focus(id), "");
  ASSERT_EQ(TheDesktop().TapKeys({"Return"}), "");
  EXPECT_TRUE(WaitUntil([&] { return TheDesktop().IsBare(Grab(box).pixel(box.width() / 2, box.height() / 2)); }, 5s))
      << "Enter did not close the box";
  // Qt 6.4's Wayland client can hang as the program ends (its display waiting for its event
  // thread): the status is read when it does end.
  if (FProgram.waitForFinished(5000)) {
    EXPECT_EQ(FProgram.exitCode(), 2);
  }
  EXPECT_EQ(FProgram.readAllStandardError().toStdString(), Line());
}

TEST_F(Refusal, FromATerminalIsOneLineAndNoWindow) {
  ASSERT_NO_FATAL_FAILURE(Start({FDir.filePath("notes.txt")}));
  ASSERT_TRUE(FProgram.waitForFinished(5000)) << "the program did not end at once";
  EXPECT_EQ(FProgram.exitCode(), 2);
  EXPECT_EQ(FProgram.readAllStandardError().toStdString(), Line());
}

}  // namespace
}  // namespace e2e
