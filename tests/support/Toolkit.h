// What the tests of the core's controls ask of the toolkit under them, in the core's own types,
// so that one test serves every build: on Qt (ToolkitQt.cpp) real events through Qt's window
// routing and pointer grab, on the fake backend (FakeToolkit.cpp) the same routing played by
// the test's own toolkit. Positions are in the given control's own coordinates.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Controls.h"
#include "platform/core/Form.h"
#include "tests/support/TestHost.h"

namespace testing_support::ui {

// A control's pixels as the toolkit renders them, children included, as plain colours.
struct Shot {
  int Width = 0;
  int Height = 0;
  std::vector<platform::TColor> Pixels;  // row by row from the top
};

// Renders the control as it stands now, children included.
Shot Render(const platform::TControl& control);
// The control's place in its parent, rendered as it shows there, with what shows through it.
Shot RenderAsShown(const platform::TControl& control);
// The plain colour of a pixel of a rendered control (0x00BBGGRR), or clInvalidColor outside.
platform::TColor PixelOf(const Shot& shot, int x, int y);

// Delivers every event posted so far, the repaints asked for included, and what delivering
// them posts in turn, until a round delivers no paint; fails the test when repaints keep
// coming.
void Settle();
// Delivers the events posted so far, once, waiting up to upTo for one when none is there.
void ProcessEvents(std::chrono::milliseconds upTo = {});
// Turns the event loop until condition holds, the toolkit's timers going off as their time
// comes; false when it still does not after timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// A plain timer of the toolkit that calls call once, delay from now: a reference for the
// timers under test.
void After(std::chrono::milliseconds delay, std::function<void()> call);

// Counts the paints that reach a control while the counter lives.
class PaintCounter {
 public:
  explicit PaintCounter(const platform::TControl& control);
  ~PaintCounter();
  PaintCounter(const PaintCounter&) = delete;
  PaintCounter& operator=(const PaintCounter&) = delete;
  int Paints() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Mouse input through the control's top-level window, so that the toolkit's routing (the
// control under the pointer, children on top) and its pointer grab after a press apply.
void Press(const platform::TControl& c, platform::TPoint at, platform::TMouseButton b = platform::mbLeft);
void Release(const platform::TControl& c, platform::TPoint at, platform::TMouseButton b = platform::mbLeft);
// A move with exactly the buttons held (ssLeft, ssRight, ssMiddle), whatever was pressed.
void Move(const platform::TControl& c, platform::TPoint at, platform::TShiftState held = platform::ssLeft);
// A move with the buttons of the last press still held, so that a release where it ended
// brings no extra move with it.
void DragTo(const platform::TControl& c, platform::TPoint at);
// Press, release, the second press of a double click and its release.
void DoubleClick(const platform::TControl& c, platform::TPoint at);

// Shows a form's window and waits until it is on screen and active; false when it never is.
bool ShowWindow(platform::TForm& form);
// A top-level window goes off screen, and the grab with it.
void HideWindow(platform::TControl& top);
// Another window comes up and takes the activation, and the grab with it.
void ActivateAnotherWindow();

// Sets the desktop scheme's colour of a system colour (clBtnFace and the like) until the
// restorer goes, which puts the scheme back as the tests began with it.
void SetSchemeColor(platform::TColor systemColour, platform::TColor colour);
struct SchemeRestorer {
  SchemeRestorer() = default;
  SchemeRestorer(const SchemeRestorer&) = delete;
  SchemeRestorer& operator=(const SchemeRestorer&) = delete;
  ~SchemeRestorer();
};

}  // namespace testing_support::ui
