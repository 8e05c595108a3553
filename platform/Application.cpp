// Application start, the message loop and the standard error box.
#include "platform/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <algorithm>
#include <cctype>
#include <new>

#include "platform/Exceptions.h"
#include "platform/Form.h"

namespace platform {
namespace {

// While a box is open, the window it blocks taking the keyboard (the user clicked it) brings
// the box back to the front. Programs may not raise their windows on Wayland, and not every
// compositor keeps a box above its parent: the box is mapped anew, which puts it on top with
// the keyboard where the compositor lets a new window have it. Once the box is back, the
// focus it then takes is awaited before another try, so that no two tries chase each other.
class BackToFront {
 public:
  explicit BackToFront(QWidget& box) {
    FConnection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &box, [this, &box](QWindow* focus) {
      if (focus == box.windowHandle()) FComingBack = false;
      if (focus == nullptr || focus == box.windowHandle() || FComingBack || !box.isVisible()) return;
      FComingBack = true;
      box.raise();
      box.activateWindow();
      if (QPlatformWindow* native = box.windowHandle()->handle()) {
        native->setVisible(false);
        native->setVisible(true);
      }
    });
  }
  BackToFront(const BackToFront&) = delete;
  BackToFront& operator=(const BackToFront&) = delete;
  ~BackToFront() { QObject::disconnect(FConnection); }

 private:
  QMetaObject::Connection FConnection;
  bool FComingBack = false;
};

}  // namespace

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  if (QApplication::instance() == nullptr) {
    FOwnedApp = std::make_unique<QApplication>(argc, argv);
  }
  FDeferred = std::make_unique<QObject>();
  FTitle = TitleFromExeName(argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "");
  Application = this;
  SetExceptionSink([this](const std::exception& e, TReport when) { HandleException(e, when); });
}

TApplication::~TApplication() {
  SetExceptionSink(nullptr);
  FDeferred.reset();
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // No style and no palette are set here: one set by the program would hide the user's, and a
  // palette set by the program also makes qt6ct stop applying its own, live changes included.
}

void TApplication::SetDesktopFileName(const std::string& name) {
  QGuiApplication::setDesktopFileName(QString::fromStdString(name));
}

int TApplication::Run() {
  if (FMainForm == nullptr) return 0;
  FMainForm->Show();
  return QApplication::exec();
}

std::string TApplication::TitleFromExeName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    name[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return name;
}

std::string TApplication::ErrorText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TApplication::HandleException(const std::exception& e, TReport when) {
  // Running out of memory is told in the program's words, wherever it happened.
  const std::string message =
      dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? EOutOfMemory().Message() : e.what();
  if (when == TReport::AfterPaint) {
    // No box may open inside a paint: show it once the paint has returned.
    QTimer::singleShot(0, FDeferred.get(), [this, message] { ShowException(message); });
    return;
  }
  ShowException(message);
}

void TApplication::ShowException(const std::string& message) {
  if (std::find(FPending.begin(), FPending.end(), message) == FPending.end()) {
    FPending.push_back(message);
  }
  if (!FBoxOpen) ShowNext();
}

QWidget* TApplication::BlockedWindow() {
  if (FMainForm == nullptr) return QApplication::activeWindow();
  // An error while the main window is being created: the window opens first, under its box.
  if (!FMainForm->Opened()) FMainForm->Show();
  return FMainForm->Widget();
}

void TApplication::ShowNext() {
  FBoxOpen = true;
  while (!FPending.empty()) {
    // The message leaves the waiting list as its box opens: the same report made while the box
    // is open waits for its own box.
    const std::string text = ErrorText(FPending.front());
    FPending.pop_front();
    QWidget* owner = BlockedWindow();
    if (FErrorBox) {
      FErrorBox(FTitle, text);
    } else {
      // The box is transient for the window it blocks, so that it stays with that window.
      QMessageBox box(QMessageBox::Critical, QString::fromStdString(FTitle), QString::fromStdString(text),
                      QMessageBox::Ok, owner);
      box.setWindowModality(Qt::ApplicationModal);
      BackToFront front(box);
      box.exec();
    }
  }
  FBoxOpen = false;
}

}  // namespace platform
