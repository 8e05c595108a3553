// A top-level window: caption, fixed single border, colour, font, icon, and a definition
// that it reads when it is created.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include "platform/core/Bitmap.h"
#include "platform/core/Controls.h"
#include "platform/core/Keys.h"

#include <memory>

namespace platform {

/// A top-level window with a caption, a colour, a font and a fixed client size. A program's
/// window derives from it, creates its controls in ReadDefinition and is made by
/// TApplication::CreateForm.
class NEWTRACKBAR_EXPORT TForm : public TWinControl {
 public:
  /// A hidden window owned by AOwner (the application, or nullptr).
  explicit TForm(TComponent* AOwner);
  /// Frees the controls, then the window.
  ~TForm() override;

  /// Reads the stored definition, runs Loaded on the window and then on each control in
  /// definition order, then OnCreate. An error in OnCreate is reported and the window stays.
  void Create();

  /// The window's title.
  ///@{
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  ///@}
  /// The colour of the window's background.
  ///@{
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  ///@}
  /// The font of the window's text.
  ///@{
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& f);
  ///@}
  /// The window's icon; pixels of the transparent colour are not shown.
  void SetIcon(const TBitmapData& icon, TColor transparent);
  /// The size of the client area, as SetClientSize sets it.
  ///@{
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  ///@}
  /// The client area's size; Left and Top place the outer frame's top-left on the screen.
  void SetClientSize(int width, int height);

  /// Shows the window; the first control that takes the keyboard gets the focus.
  void Show();
  /// Closes the window; closing the main window ends TApplication::Run.
  void Close();
  /// Whether Show has been called: the window has opened, and may have closed since.
  bool Opened() const { return FOpened; }

  /// A window named by its caption, unless an accessible name is set.
  TAccessibleFacts AccessibleFacts() const override;

  /// Fires at the end of Create, once the definition is read and every control is loaded.
  TNotifyEvent OnCreate;
  /// Keys reach the window before the control that has the focus. OnKeyDown fires at each
  /// press and again at each auto-repeat of a key held down; OnKeyUp fires only when the key
  /// really comes up, never for an auto-repeat.
  TKeyEvent OnKeyDown;
  /// A key came up; see OnKeyDown.
  TKeyEvent OnKeyUp;
  /// The window stopped being the active one (another took the keyboard, or it was hidden or
  /// minimised): keys held down now will not be seen coming up.
  TNotifyEvent OnDeactivate;

  /// Entry points for the window peer's key and activation events; each runs guarded. They
  /// return true when a handler took the key from the focused control.
  bool HandleKey(bool press, bool autoRepeat, Word key, TShiftState shift);
  /// The window stopped being the active one: fires OnDeactivate, guarded.
  void HandleDeactivate();

 protected:
  /// Creates the window's controls and applies their stored settings, in recorded order.
  virtual void ReadDefinition() {}
  /// Places the window and fixes its client size.
  void UpdateWidget() override;
  /// Fills the window with its colour.
  void PaintControl(TPaintPeer& peer) override;

 private:
  /// The window side of the peer; nullptr once the toolkit destroyed it.
  TWindowPeer* Window() const;

  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  int FClientWidth = 0;
  int FClientHeight = 0;
  bool FOpened = false;
};

}  // namespace platform
