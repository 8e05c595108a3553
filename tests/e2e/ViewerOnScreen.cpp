// Starting the real program for the keyboard and accessibility tests, and reading its window.
#include "tests/e2e/ViewerOnScreen.h"

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>

namespace e2e {

using namespace std::chrono_literals;

// Starts the program in a private folder of sample frames for each test and judges it by
// screenshots alone. SetUp finds the window, waits for its first painting and keeps a picture of
// the thumb; later checks locate the thumb by that picture and the frame by comparison with the
// loaded samples. Waiting is done by polling fresh grabs, so times are when a change was seen,
// slightly after it happened. TearDown releases held input and kills the program.
FrameSet* ViewerOnScreen::FFrames = nullptr;
bool ViewerOnScreen::FFramesLoaded = false;

// The frames are static, so suites derived from this fixture share one load. A failed load is only
// noted here; SetUp reports it in each test.
void ViewerOnScreen::SetUpTestSuite() {
  if (!FFrames) {
    FFrames = new FrameSet;
    FFramesLoaded = FFrames->Load(ZOOMING_FRAMES_DIR);
  }
}

// A failed assertion leaves SetUp early; googletest then skips the test body but still runs
// TearDown.
void ViewerOnScreen::SetUp() {
  if (!NoDesktopBecause().empty()) GTEST_SKIP() << NoDesktopBecause();
  ASSERT_TRUE(FFramesLoaded) << "cannot read the sample frames in " << ZOOMING_FRAMES_DIR;
  ASSERT_TRUE(FDir.isValid());
  // Tests work on copies, so BeforeStart can change the folder without touching the samples.
  for (int i = 1; i <= 8; ++i) {
    const QString name = QString::number(i) + ".jpg";
    ASSERT_TRUE(QFile::copy(QString(ZOOMING_FRAMES_DIR) + "/" + name, FDir.filePath(name))) << name.toStdString();
  }
  ASSERT_TRUE(QDir(FDir.path()).mkdir("runtime"));
  QFile::setPermissions(FDir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
  // No desktop scheme or style: the window shows Qt's own colours whatever desktop the tests
  // run from. A test of a scheme adds one.
  for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME", "XDG_CURRENT_DESKTOP",
                           "DESKTOP_SESSION"}) {
    env.remove(name);
  }
  // The desktop's settings go in first so that a test's own can override them.
  TheDesktop().AddEnvironment(env);
  AddEnvironment(env);
  FProgram.setProcessEnvironment(env);
  FProgram.setWorkingDirectory(FDir.path());
  FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
  // The program must not outlive the test, even when the test is killed.
  FProgram.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // A fatal failure inside BeforeStart only leaves that function; the wrapper makes SetUp stop
  // too.
  ASSERT_NO_FATAL_FAILURE(BeforeStart());
  FLaunch = Clock::now();
  FProgram.start(Program(), Arguments());
  ASSERT_TRUE(FProgram.waitForStarted(5000)) << Program().toStdString();

  const std::string error = TheDesktop().FindViewer(FClient, FWindowId);
  ASSERT_EQ(error, "") << "the window did not appear";
  // The places in the header are fixed offsets into a client area of exactly this size.
  ASSERT_EQ(FClient.size(), kClientSize);
  // The desktop can list a window before its content reaches the screen.
  ASSERT_TRUE(WaitUntil(
      [&] {
        FFirstPaint = Grab(FClient);
        return !FFirstPaint.isNull() && Painted(FFirstPaint);
      },
      10s))
      << "the window at " << FClient.x() << "," << FClient.y() << " was never painted";
  FFirstPaintAt = Clock::now();
  FBackground = FFirstPaint.pixel(kBackgroundSpot);
  // The thumb as it stands at the centre at start, the picture to find it by later.
  FThumb = FFirstPaint.copy(QRect(kSliderInClient.topLeft() + QPoint(kThumbLeft, kCentreTop), kThumbSize));
  // The picture was cut at client point (18 + 9, 90 + 56) = (27, 146). ThumbTop relies on it, so
  // it must really show the grip.
  if (StartsAtRest()) {
    ASSERT_TRUE(LooksLikeTheGrip(FThumb)) << "no grip at the centre of the slider at start";
  }
}

// Counts exact colours among the block's 32 x 40 = 1280 pixels, ignoring alpha; blended shades
// count for neither.
bool ViewerOnScreen::LooksLikeTheGrip(const QImage& block) {
  int body = 0;
  int outline = 0;
  for (int y = 0; y < block.height(); ++y)
    for (int x = 0; x < block.width(); ++x) {
      const QRgb c = block.pixel(x, y) & 0xFFFFFF;
      if (c == 0xBDBDBD) ++body;
      if (c == 0x000000) ++outline;
    }
  return body >= 150 && outline >= 40;
}

// The main window matches the same title, so its id is left out. With several others, the last one
// listed wins.
QString ViewerOnScreen::WaitForErrorBox(milliseconds timeout) const {
  QString box;
  WaitUntil(
      [&] {
        const CommandResult search = Xdotool({"search", "--onlyvisible", "--name", "^Zooming$"});
        for (const QByteArray& line : search.Output.split('\n')) {
          const QString window = QString::fromLatin1(line.trimmed());
          if (!window.isEmpty() && window != FWindowId) box = window;
        }
        return !box.isEmpty();
      },
      timeout);
  return box;
}

bool ViewerOnScreen::WindowGone() const {
  return WaitUntil([&] { return TheDesktop().IsBare(Grab(FClient).pixel(kBackgroundSpot)); }, 2s);
}

// Runs after failed tests too, so it must cope with a program that never started. Input is
// released first, as it belongs to the desktop and would outlast the program.
void ViewerOnScreen::TearDown() {
  if (FButtonHeld) TheDesktop().ReleaseButton();
  if (!FKeysHeld.isEmpty()) Xdotool(QStringList{"keyup"} + FKeysHeld);
  if (FProgram.state() != QProcess::NotRunning) {
    FProgram.kill();
    FProgram.waitForFinished(5000);
  }
}

void ViewerOnScreen::Xdo(const QStringList& args) {
  const CommandResult r = Xdotool(args);
  ASSERT_TRUE(r.Finished && r.ExitCode == 0) << "xdotool " << args.join(' ').toStdString() << ": " << r.Output.toStdString();
}

// Aims at the thumb's centre in its middle place, slider point (25, 76), so the thumb must be at
// rest there.
void ViewerOnScreen::PressThumb() {
  ASSERT_NO_FATAL_FAILURE(MovePointer(OnSlider(kThumbCentreX, kThumbCentreY)));
  ASSERT_EQ(TheDesktop().PressButton(), "");
  FButtonHeld = true;
}

// After a failure the flag stays set, and TearDown tries again.
void ViewerOnScreen::ReleaseButton() {
  ASSERT_EQ(TheDesktop().ReleaseButton(), "");
  FButtonHeld = false;
}

int ViewerOnScreen::ShownFrame() const { return FFrames->Identify(Grab(View())); }

// One grab serves all seven comparisons. The match is pixel for pixel, so a thumb between two
// places, or one partly covered, gives -1.
int ViewerOnScreen::ThumbTop() const {
  const QImage slider = Grab(Slider());
  for (const int top : kThumbTop)
    if (slider.copy(QRect(QPoint(kThumbLeft, top), kThumbSize)) == FThumb) return top;
  return -1;
}

bool ViewerOnScreen::ThumbReaches(int top, milliseconds timeout) const {
  return WaitUntil([&] { return ThumbTop() == top; }, timeout);
}

// Grabs showing no known frame or the same one are passed over: from frame 3 with step 1, the
// views 3, 0, 4, 4, 5 record two moments. A jump is reported but counting goes on from the frame
// seen. There is no wrap-around: after 8, step 1 expects 9. The deadline runs from start, not from
// the call.
std::vector<long> ViewerOnScreen::Steps(Clock::time_point start, int step, int count, milliseconds deadline,
                                        int& last) const {
  std::vector<long> at;
  int current = ShownFrame();
  EXPECT_NE(current, 0);
  while (static_cast<int>(at.size()) < count && Clock::now() < start + deadline) {
    const int frame = ShownFrame();
    if (frame == 0 || frame == current) continue;
    EXPECT_EQ(frame, current + step) << "after frame " << current;
    at.push_back(Ms(Clock::now() - start));
    current = frame;
  }
  last = current;
  return at;
}

void ViewerOnScreen::WaitForFrame1() {
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == 1; }, 3s)) << "frame 1 never showed";
}

// The thumb check is not fatal, so the frame is still watched when it fails. Only a step within
// the 1.5 seconds is noticed.
void ViewerOnScreen::ExpectSpringsBackAndStops() {
  EXPECT_TRUE(ThumbReaches(kCentreTop)) << "the thumb stands at " << ThumbTop() << ", not at the centre";
  const int frame = ShownFrame();
  ASSERT_NE(frame, 0) << "the view shows none of the frames";
  const auto until = Clock::now() + 1500ms;
  while (Clock::now() < until) {
    ASSERT_EQ(ShownFrame(), frame) << "stepping went on after the jog sprang back";
    Pause(20ms);
  }
}

}  // namespace e2e
