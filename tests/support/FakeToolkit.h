// A toolkit of the test's own over the fake backend, for the suites that run on every system:
// it shows top-level windows, paints what was invalidated when the test settles (parent first,
// children on top), routes the mouse to the control under the pointer with the grab after a
// press, ends drags when a window goes or loses the activation, and delivers the calls and the
// wakes posted to its event loop. Its clock and alarms are the fake backend's.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeBackend.h"
#include "tests/support/Toolkit.h"

namespace platform {
class TForm;
}

namespace testsupport {

class FakeToolkit;

// A control's peer: what the fake one keeps, and whether it waits for a paint.
struct ToolkitControl : FakeControl {
  explicit ToolkitControl(FakeToolkit& toolkit);
  ~ToolkitControl() override;
  ToolkitControl(const ToolkitControl&) = delete;
  ToolkitControl& operator=(const ToolkitControl&) = delete;

  void SetParent(platform::TControlPeer* parent) override;
  void SetBounds(const platform::TRect& bounds) override;
  void SetShown(bool shown) override;
  void Invalidate() override;
  bool CanPaintNow() const override;
  void PaintNow() override;

  ToolkitControl* ParentPeer() const;
  // On show: shown within shown parents up to a top-level window on screen.
  bool OnShow() const;

  FakeToolkit& Toolkit;
  bool Dirty = true;           // waits for a paint
  bool WindowShown = false;    // a top-level window on screen
  int Paints = 0;
};

class FakeToolkit : public FakeBackend {
 public:
  FakeToolkit();
  ~FakeToolkit() override;
  FakeToolkit(const FakeToolkit&) = delete;
  FakeToolkit& operator=(const FakeToolkit&) = delete;

  // The toolkit in use, or nullptr.
  static FakeToolkit* Current();

  platform::TControlPeer* NewControl(platform::TControl& control) override;
  platform::TControlPeer* NewWindow(platform::TForm& form) override;
  platform::TControlPeer* NewButton(platform::TControl& button, std::function<void()> press) override;
  std::unique_ptr<platform::TPaintPeer> NewPainter(platform::TPixels& pixels) override;
  platform::TColor SystemColor(unsigned index) const override;

  // Puts a top-level control's window on screen, or takes it off (its drags end).
  void ShowWindow(platform::TControl& top);
  void HideWindow(platform::TControl& top);
  // Every window loses the activation: the grab goes, and forms hear of it.
  void Deactivate();
  // How many top-level windows are on screen.
  int WindowsShown() const;

  // Runs the calls posted with CallLater and the wakes rung (TurnLoop), once.
  void ProcessEvents();
  // One turn of the event loop: ProcessEvents, then paints what waits for a paint on show.
  // Whether anything was painted.
  bool Turn();
  // Turns until a turn paints nothing; false when paints still came after many turns.
  bool Settle();
  // Turns the loop until condition holds: when nothing is left to do, the clock moves on to
  // the next alarm or reference due within timeout, which goes off; a decode on a worker thread
  // is waited for up to timeout of real time.
  bool WaitFor(const std::function<bool()>& condition, platform::TClock::duration timeout);
  // A plain timer that calls call once, delay from now on the clock.
  void After(platform::TClock::duration delay, std::function<void()> call);

  // The control and its children painted as they stand, as plain colours.
  testing_support::ui::Shot Render(const platform::TControl& control);

  void Press(const platform::TControl& c, platform::TPoint at, platform::TMouseButton b, bool doubleClick = false);
  void Release(const platform::TControl& c, platform::TPoint at, platform::TMouseButton b);
  void Move(const platform::TControl& c, platform::TPoint at, platform::TShiftState held);
  void DragTo(const platform::TControl& c, platform::TPoint at) { Move(c, at, FButtons); }

  // The scheme's colours that differ from the default light one, by system colour index.
  std::map<unsigned, platform::TColor> Scheme;

 private:
  friend struct ToolkitControl;

  // Paints peer with its children into pixels (32-bit words, width × height), which hold what
  // lies beneath it.
  void PaintTree(ToolkitControl& peer, std::vector<std::uint32_t>& pixels, int width, int height);
  // Paints the nearest control beneath peer whose paint covers it, with its children.
  void PaintFrom(ToolkitControl& peer);
  // The control under a point of the top-level window top, children on top.
  ToolkitControl* At(ToolkitControl& top, platform::TPoint inTop) const;
  // Where the peer's top-left stands in its top-level window, and that window.
  static platform::TPoint Origin(const ToolkitControl& peer);
  static ToolkitControl& Top(ToolkitControl& peer);
  static ToolkitControl* PeerOf(const platform::TControl& c);
  // Whether peer is within (or is) ancestor.
  static bool Within(const ToolkitControl* peer, const ToolkitControl* ancestor);
  void LoseGrab(const ToolkitControl* within);

  std::vector<ToolkitControl*> FPeers;
  std::vector<std::pair<platform::TClock::time_point, std::function<void()>>> FReferences;
  ToolkitControl* FGrab = nullptr;
  platform::TShiftState FButtons = 0;
};

}  // namespace testsupport
