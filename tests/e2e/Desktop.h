// What the end-to-end test does as a user at the X display: xdotool input, screenshots, and
// reading a screenshot (which frame the view shows, where the slider's thumb stands).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct CommandResult {
  bool Finished = false;  // false: it could not start or ran past its time and was killed
  int ExitCode = -1;
  QByteArray Output;
};

// Runs xdotool with the given arguments and waits for it, at most timeout.
CommandResult Xdotool(const QStringList& args, milliseconds timeout = milliseconds(5000));

// The screen's pixels in rect, in RGB32.
QImage Grab(const QRect& rect);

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
