// A top-level window: caption, fixed single border, colour, font, icon, and a definition
// that it reads when it is created.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include "platform/Bitmap.h"
#include "platform/Controls.h"
#include "platform/Keys.h"

#include <memory>

namespace platform {

class NEWTRACKBAR_EXPORT TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // Reads the stored definition, runs Loaded on the window and then on each control in
  // definition order, then OnCreate. An error in OnCreate is reported and the window stays.
  void Create();

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& f);
  // The window's icon; pixels of the transparent colour are not shown.
  void SetIcon(const TBitmapData& icon, TColor transparent);
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  // The client area's size; Left and Top place the outer frame's top-left on the screen.
  void SetClientSize(int width, int height);

  void Show();
  void Close();

  // A window named by its caption, unless an accessible name is set.
  TAccessibleFacts AccessibleFacts() const override;

  TNotifyEvent OnCreate;
  // Keys reach the window before the control that has the focus. OnKeyDown fires at each
  // press and again at each auto-repeat of a key held down; OnKeyUp fires only when the key
  // really comes up, never for an auto-repeat.
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  // The window stopped being the active one (another took the keyboard, or it was hidden or
  // minimised): keys held down now will not be seen coming up.
  TNotifyEvent OnDeactivate;

  // Entry points for the window's key and activation events; each runs guarded. They return
  // true when a handler took the key from the focused control.
  bool HandleKey(bool press, bool autoRepeat, Word key, TShiftState shift);
  void HandleDeactivate();

 protected:
  // Creates the window's controls and applies their stored settings, in recorded order.
  virtual void ReadDefinition() {}
  void UpdateWidget() override;
  void PaintControl(QPainter& painter) override;

 private:
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  int FClientWidth = 0;
  int FClientHeight = 0;
  std::unique_ptr<QObject> FKeyPreview;
};

}  // namespace platform
