// The application object: creates the main window, runs the message loop and shows errors in
// the standard error box.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Guard.h"

class QApplication;
class QObject;
class QWidget;

namespace platform {

class TForm;

/// The program: its Qt application, its windows, its title and its error box. A program makes
/// one, as the global Application, then creates its windows with CreateForm and calls Run.
class NEWTRACKBAR_EXPORT TApplication : public TComponent {
 public:
  /// Creates the Qt application unless one exists already (as in tests).
  TApplication(int& argc, char** argv);
  /// Frees the windows, then the Qt application if this object made it; Application becomes
  /// nullptr.
  ~TApplication() override;

  /// Prepares the application for its windows. The look stays the user's: the style and the
  /// palette that the desktop's platform theme, qt6ct, QT_STYLE_OVERRIDE or -style give (Qt's
  /// Fusion and its palette where nothing sets one), so the system colours are the scheme's.
  void Initialize();
  /// The name of the program's desktop entry, without ".desktop": desktops find the program's
  /// icon and name by it (on Wayland it is the windows' app_id), whatever the binary is called.
  void SetDesktopFileName(const std::string& name);

  /// Constructs a window of class T, stores it in ref before the window reads its definition
  /// and runs its OnCreate, then creates it. The first window created is the main window.
  template <class T>
  void CreateForm(T*& ref) {
    T* form = new T(this);
    ref = form;
    if (FMainForm == nullptr) FMainForm = form;
    form->Create();
  }

  /// Shows the main window and runs the message loop until it closes.
  int Run();

  /// The first window created with CreateForm, or nullptr.
  TForm* MainForm() const { return FMainForm; }
  /// The program's title, the caption of its error boxes.
  ///@{
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& v) { FTitle = v; }
  ///@}

  /// Reports an error in the standard error box. Never two boxes at once: a report made while
  /// one is open waits for it to close, and the same message waiting twice is shown once.
  void HandleException(const std::exception& e, TReport when = TReport::Now);
  /// Shows message in the standard error box, as HandleException does.
  void ShowException(const std::string& message);

  /// Replaces the error box, for tests: receives the title and the text the box would show.
  using TErrorBox = std::function<void(const std::string& title, const std::string& text)>;
  /// Sets the replacement of the error box; an empty function restores the real box.
  void SetErrorBox(TErrorBox box) { FErrorBox = std::move(box); }

  /// The program's title from its file name: no folder, nothing from the first full stop on,
  /// the first letter upper-case and the rest lower-case.
  static std::string TitleFromExeName(const std::string& path);
  /// The box's text: the message, with a full stop added when its last character sorts after
  /// the full stop.
  static std::string ErrorText(const std::string& message);

 private:
  void ShowNext();
  // The window an error box blocks and stays with.
  QWidget* BlockedWindow();

  std::unique_ptr<QApplication> FOwnedApp;
  /// Context of the reports deferred until a paint returns: they go with the application.
  std::unique_ptr<QObject> FDeferred;
  TForm* FMainForm = nullptr;
  std::string FTitle;
  TErrorBox FErrorBox;
  bool FBoxOpen = false;
  std::deque<std::string> FPending;
};

/// The program's application object, or nullptr before it is made.
extern NEWTRACKBAR_EXPORT TApplication* Application;

}  // namespace platform
