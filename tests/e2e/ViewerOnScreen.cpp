// Starting the real program for the keyboard and accessibility tests, and reading its window.
#include "tests/e2e/ViewerOnScreen.h"

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>

namespace e2e {

using namespace std::chrono_literals;

FrameSet* ViewerOnScreen::FFrames = nullptr;
bool ViewerOnScreen::FFramesLoaded = false;

void ViewerOnScreen::SetUpTestSuite() {
  if (!FFrames) {
    FFrames = new FrameSet;
    FFramesLoaded = FFrames->Load(ZOOMING_FRAMES_DIR);
  }
}

void ViewerOnScreen::SetUp() {
  ASSERT_TRUE(FFramesLoaded) << "cannot read the sample frames in " << ZOOMING_FRAMES_DIR;
  ASSERT_TRUE(FDir.isValid());
  for (int i = 1; i <= 8; ++i) {
    const QString name = QString::number(i) + ".jpg";
    ASSERT_TRUE(QFile::copy(QString(ZOOMING_FRAMES_DIR) + "/" + name, FDir.filePath(name))) << name.toStdString();
  }
  ASSERT_TRUE(QDir(FDir.path()).mkdir("runtime"));
  QFile::setPermissions(FDir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
  AddEnvironment(env);
  FProgram.setProcessEnvironment(env);
  FProgram.setWorkingDirectory(FDir.path());
  FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
  // The program must not outlive the test, even when the test is killed.
  FProgram.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  FLaunch = Clock::now();
  FProgram.start(ZOOMING_PROGRAM, {});
  ASSERT_TRUE(FProgram.waitForStarted(5000)) << ZOOMING_PROGRAM;

  // The window counts as open once its background covers the black root.
  ASSERT_TRUE(WaitUntil(
      [&] {
        FFirstPaint = Grab(kWindow);
        return !FFirstPaint.isNull() && !IsRootBlack(FFirstPaint.pixel(kBackgroundSpot));
      },
      10s))
      << "the window did not appear at " << kClient.x() << "," << kClient.y();
  FFirstPaintAt = Clock::now();
  FBackground = FFirstPaint.pixel(kBackgroundSpot);

  const CommandResult search = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Zooming$"}, 10s);
  ASSERT_TRUE(search.Finished && search.ExitCode == 0) << search.Output.toStdString();
  FWindowId = QString::fromLatin1(search.Output.split('\n').value(0)).trimmed();
  ASSERT_FALSE(FWindowId.isEmpty());
  // The thumb as it stands at the centre at start, the picture to find it by later.
  const QRect sliderInWindow = kSlider.translated(-kClient);
  FThumb = FFirstPaint.copy(QRect(sliderInWindow.topLeft() + QPoint(kThumbLeft, kCentreTop), kThumbSize));
}

void ViewerOnScreen::TearDown() {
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

int ViewerOnScreen::ShownFrame() const { return FFrames->Identify(Grab(kView)); }

int ViewerOnScreen::ThumbTop() const {
  const QImage slider = Grab(kSlider);
  for (const int top : kThumbTop)
    if (slider.copy(QRect(QPoint(kThumbLeft, top), kThumbSize)) == FThumb) return top;
  return -1;
}

bool ViewerOnScreen::ThumbReaches(int top, milliseconds timeout) const {
  return WaitUntil([&] { return ThumbTop() == top; }, timeout);
}

void ViewerOnScreen::WaitForFrame1() {
  ASSERT_TRUE(WaitUntil([&] { return ShownFrame() == 1; }, 3s)) << "frame 1 never showed";
}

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
