// Controls: components with a place on a parent, painting and mouse input, one backend peer
// each (a QWidget on Qt).
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AccessibleFacts.h"
#include "platform/core/Backend.h"
#include "platform/core/Canvas.h"
#include "platform/core/Component.h"

namespace platform {

class TWinControl;

/// A mouse button event: the button, the shift state and the pointer's place in the control.
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
/// A mouse move: the shift state and the pointer's place in the control.
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

/// A component with a place on a parent, painting and mouse input: one peer of the backend,
/// shown while the control is visible and has a parent.
class NEWTRACKBAR_EXPORT TControl : public TComponent {
 public:
  /// A control owned by AOwner, without a parent, at (0, 0) with no size.
  explicit TControl(TComponent* AOwner);
  /// Leaves the parent and frees the peer.
  ~TControl() override;

  /// The control that holds this one, or nullptr; the control is shown only within a parent.
  TWinControl* Parent() const { return FParent; }
  /// Moves the control into parent (nullptr takes it out), last among its controls.
  virtual void SetParent(TWinControl* parent);

  /// The control's place and size in its parent, in pixels. Sizes below 0 store 0; each setter
  /// goes through SetBounds.
  ///@{
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  ///@}
  /// Places and sizes the control at once; does nothing when nothing changes.
  virtual void SetBounds(int left, int top, int width, int height);
  /// The control's own area: (0, 0) to (Width, Height).
  TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

  /// Whether the control is shown (true by default), once it has a parent.
  ///@{
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  ///@}

  /// The pointer shape over the control, stored for the program.
  ///@{
  int Cursor() const { return FCursor; }
  void SetCursor(int v) { FCursor = v; }
  ///@}
  /// A hint text, stored for the program, and whether to show it.
  ///@{
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v) { FHint = v; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; }
  ///@}
  /// A help topic number, stored for the program.
  ///@{
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int v) { FHelpContext = v; }
  ///@}

  /// Asks for the whole control to be repainted later.
  void Invalidate();
  /// Repaints the control now, when it is on show in a window on screen and no paint is under
  /// way; otherwise as Invalidate.
  void Repaint();

  /// What assistive technologies are told about the control. The name and description set
  /// here are the defaults; a control with a role or a value of its own adds them.
  virtual TAccessibleFacts AccessibleFacts() const;
  /// The name assistive technologies know the control by; empty for the control's default.
  /// The peer is given each new name and description (on Qt, passed on while an assistive
  /// technology listens, else when one starts).
  ///@{
  const std::string& AccessibleName() const { return FAccessibleName; }
  void SetAccessibleName(const std::string& v);
  ///@}
  /// The description assistive technologies give of the control.
  ///@{
  const std::string& AccessibleDescription() const { return FAccessibleDescription; }
  void SetAccessibleDescription(const std::string& v);
  ///@}
  /// An assistive technology sets the value that AccessibleFacts offers as settable.
  virtual void SetAccessibleValueTo(int) {}
  /// Tells assistive technologies that change happened to AccessibleFacts.
  void NotifyAccessible(TAccessibleChange change);

  /// A button went down on the control.
  TMouseEvent OnMouseDown;
  /// A button came up: the left one after it went down on the control, wherever the pointer
  /// is then; the right and middle ones over the control, or anywhere during a left drag.
  TMouseEvent OnMouseUp;
  /// The pointer moved over the control, or anywhere during a left drag that began on it (only
  /// the left button holds the pointer).
  TMouseMoveEvent OnMouseMove;
  /// The left button, pressed on the control, came up on it.
  TNotifyEvent OnClick;

  /// The backend's peer that stands for this control; nullptr once the toolkit destroyed it.
  TControlPeer* Peer() const { return FPeer; }
  /// Stays unexpired while the control lives: code that runs handlers which may free the
  /// control looks at it afterwards.
  std::weak_ptr<const void> Alive() const { return FAlive; }

  /// Entry points for the peer; each runs guarded.
  void HandlePaint(TPaintPeer& peer);
  /// The peer's mouse events: press (doubleClick for the second press of a double click),
  /// release and move, of the left, right and middle buttons only. shift holds the keys and
  /// the buttons down at the event (a released button no longer); pos is in the control.
  ///@{
  void HandleMousePress(TMouseButton button, TShiftState shift, TPoint pos, bool doubleClick);
  void HandleMouseRelease(TMouseButton button, TShiftState shift, TPoint pos);
  void HandleMouseMove(TShiftState shift, TPoint pos);
  ///@}
  /// The toolkit destroyed the peer (its parent window went first): the control has none.
  void PeerDestroyed() { FPeer = nullptr; }
  /// The pointer grab was lost (window hidden, minimised or deactivated, grab taken
  /// elsewhere): a left drag ends at once with a left release and no click.
  void CancelMode();
  /// Ends every left drag under way in the program.
  static void CancelDrags();
  /// Ends the left drags of control and of the controls on it, which is being hidden.
  static void CancelDragsWithin(const TControl* control);

 protected:
  /// For controls whose peer is not the generic one. The peer must not yet have a parent.
  TControl(TComponent* AOwner, TControlPeer* peer);

  /// The control's own painting; nothing by default.
  virtual void PaintControl(TPaintPeer& peer);
  /// What a press, a release, a move and a click do: fire OnMouseDown, OnMouseUp, OnMouseMove
  /// and OnClick. Derived controls add to them.
  ///@{
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Click();
  ///@}

  /// Applies place, size and visibility to the peer.
  virtual void UpdateWidget();

 private:
  friend class TWinControl;

  TControlPeer* FPeer;
  std::shared_ptr<const int> FAlive = std::make_shared<const int>(0);
  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  int FCursor = 0;
  std::string FHint;
  std::string FAccessibleName;
  std::string FAccessibleDescription;
  bool FShowHint = false;
  int FHelpContext = 0;

  /// Mouse state: the left button went down here and the grab still holds.
  bool FLeftDown = false;
  /// The current left press was the second of a double click: its release is no click.
  bool FLeftDouble = false;
  TPoint FLastPos;
};

/// A control that can hold other controls.
class NEWTRACKBAR_EXPORT TWinControl : public TControl {
 public:
  /// A control that holds others; see TControl.
  using TControl::TControl;
  /// Frees the controls it owns; the controls owned elsewhere lose their parent.
  ~TWinControl() override;

  /// The controls it holds, in the order they were given it.
  const std::vector<TControl*>& Controls() const { return FControls; }

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
};

}  // namespace platform
