// What the end-to-end tests do as a user at a desktop (X11 or Wayland): look at the screen,
// move the pointer, hold keys; and reading a screenshot (which frame the view shows, where the
// slider's thumb stands).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct CommandResult {
  bool Finished = false;  // false: it could not start or ran past its time and was killed
  int ExitCode = -1;
  QByteArray Output;
};

// Runs program with the given arguments and waits for it, at most timeout.
CommandResult RunTool(const QString& program, const QStringList& args, milliseconds timeout = milliseconds(5000));

// Runs xdotool with the given arguments and waits for it, at most timeout.
CommandResult Xdotool(const QStringList& args, milliseconds timeout = milliseconds(5000));

// One desktop session the tests run the program in, as its user meets it. Screen places are in
// the screen's pixels; each action returns an empty string or what went wrong.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // The program's environment: the platform and the display to reach.
  virtual void AddEnvironment(QProcessEnvironment& env) const = 0;
  // The screen's pixels in rect, in RGB32.
  virtual QImage Grab(const QRect& rect) = 0;
  // What the screen shows where no window covers it.
  virtual bool IsBare(QRgb colour) const = 0;
  // Waits until the viewer's window is up and says where its client area stands, and the
  // desktop's name for the window.
  virtual std::string FindViewer(QRect& client, QString& id) = 0;
  // Gives the keyboard to the window named id, as a click on it would.
  virtual std::string Focus(const QString& id) = 0;
  virtual std::string MovePointer(QPoint to) = 0;
  // The left button.
  virtual std::string PressButton() = 0;
  virtual std::string ReleaseButton() = 0;
  // Starts holding key (an X keysym name: "Up", "Prior", with modifiers before it: "shift+Up")
  // for hold, then letting it go; the process ends once the key is up.
  virtual std::unique_ptr<QProcess> HoldKey(const QString& key, milliseconds hold) = 0;
  // Taps each key in turn, pressed and let go at once, named as for HoldKey, with modifiers
  // before it ("alt+f"); returns once the last is up.
  virtual std::string TapKeys(const QStringList& keys) = 0;
};

// The desktop of this test program, set by its entry; or why there is none here, and the tests
// that need one skip.
Desktop& TheDesktop();
void SetDesktop(Desktop* desktop);
const std::string& NoDesktopBecause();
void SetNoDesktop(const std::string& why);

// The screen's pixels in rect, in RGB32, on the test program's desktop.
inline QImage Grab(const QRect& rect) { return TheDesktop().Grab(rect); }

// Calls condition, processing this program's events in between, until it holds or timeout
// passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout);

// Waits for duration, processing this program's events meanwhile.
void Pause(milliseconds duration);

// Decodes a JPEG file: with Qt's own reader when its plugin is there, else with libjpeg.
QImage LoadJpeg(const QString& path);

// Mean absolute difference per colour channel of two pictures of the same size, over a grid
// of sample pixels (0 = identical, 255 = opposite).
double MeanDifference(const QImage& a, const QImage& b);

// True when every pixel of image has the colour colour.
bool IsUniform(const QImage& image, QRgb colour);

// The eight frames of the sample sequence, and which of them a picture of the view shows.
class FrameSet {
 public:
  // Loads 1.jpg .. 8.jpg of folder; false when one cannot be read.
  bool Load(const QString& folder);
  const QImage& Frame(int number) const { return FFrames.at(static_cast<size_t>(number - 1)); }
  // The number (1..8) of the frame whose picture view shows, within a small tolerance for the
  // difference between decoders; 0 when it shows none of them (empty, torn, something else).
  int Identify(const QImage& view) const;

 private:
  std::array<QImage, 8> FFrames;
};

}  // namespace e2e
