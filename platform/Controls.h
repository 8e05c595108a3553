// Controls: components with a place on a parent, painting and mouse input, one QWidget each.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/Accessible.h"
#include "platform/Canvas.h"
#include "platform/Component.h"

class QMouseEvent;
class QPainter;

namespace platform {

class TWinControl;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class NEWTRACKBAR_EXPORT TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool v);

  int Cursor() const { return FCursor; }
  void SetCursor(int v) { FCursor = v; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v) { FHint = v; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int v) { FHelpContext = v; }

  // Asks for the whole control to be repainted later.
  void Invalidate();
  // Repaints the control now, when it is on show in a window on screen and no paint is under
  // way; otherwise as Invalidate.
  void Repaint();

  // What assistive technologies are told about the control. The name and description set
  // here are the defaults; a control with a role or a value of its own adds them.
  virtual TAccessibleFacts AccessibleFacts() const;
  std::string AccessibleName() const;
  void SetAccessibleName(const std::string& v);
  std::string AccessibleDescription() const;
  void SetAccessibleDescription(const std::string& v);
  // An assistive technology sets the value that AccessibleFacts offers as settable.
  virtual void SetAccessibleValueTo(int) {}

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;

  // The Qt widget that stands for this control; nullptr once Qt has destroyed it.
  QWidget* Widget() const { return FWidget; }

  // Entry points for the widget; each runs guarded.
  void HandlePaint(QPainter& painter);
  void HandleMousePress(QMouseEvent& event, bool doubleClick);
  void HandleMouseRelease(QMouseEvent& event);
  void HandleMouseMove(QMouseEvent& event);
  // The pointer grab was lost (window hidden, minimised or deactivated, grab taken
  // elsewhere): a left drag ends at once with a left release and no click.
  void CancelMode();
  // Ends every left drag under way in the program.
  static void CancelDrags();

 protected:
  // For controls whose widget is not the generic one. The widget must not yet have a parent.
  TControl(TComponent* AOwner, QWidget* widget);

  virtual void PaintControl(QPainter& painter);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Click();

  // Applies place, size and visibility to the widget.
  virtual void UpdateWidget();

 private:
  friend class TWinControl;

  QPointer<QWidget> FWidget;
  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  int FCursor = 0;
  std::string FHint;
  bool FShowHint = false;
  int FHelpContext = 0;

  // Mouse state: the left button went down here and the grab still holds.
  bool FLeftDown = false;
  // The current left press was the second of a double click: its release is no click.
  bool FLeftDouble = false;
  TPoint FLastPos;
};

// A control that can hold other controls.
class NEWTRACKBAR_EXPORT TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  const std::vector<TControl*>& Controls() const { return FControls; }

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
};

}  // namespace platform
