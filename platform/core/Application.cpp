// Application start, the message loop and the standard error box.
#include "platform/core/Application.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "platform/core/Exceptions.h"
#include "platform/core/Form.h"

namespace platform {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  FOwnedApp = Backend().StartApplication(argc, argv);
  FDeferred = std::make_shared<const int>(0);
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
  Backend().SetDesktopFileName(name);
}

int TApplication::Run() {
  if (FMainForm == nullptr) return 0;
  FMainForm->Show();
  return Backend().RunEventLoop();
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
    Backend().CallLater([this, message] { ShowException(message); }, FDeferred);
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

namespace {

// The window an error box blocks and stays with; nullptr for the active one.
TControlPeer* BlockedWindow(TForm* mainForm) {
  if (mainForm == nullptr) return nullptr;
  // An error while the main window is being created: the window opens first, under its box.
  if (!mainForm->Opened()) mainForm->Show();
  return mainForm->Peer();
}

}  // namespace

void TApplication::ShowNext() {
  FBoxOpen = true;
  while (!FPending.empty()) {
    // The message leaves the waiting list as its box opens: the same report made while the box
    // is open waits for its own box.
    const std::string text = ErrorText(FPending.front());
    FPending.pop_front();
    TControlPeer* owner = BlockedWindow(FMainForm);
    if (FErrorBox) {
      FErrorBox(FTitle, text);
    } else {
      // The box is transient for the window it blocks, so that it stays with that window; the
      // program may also have it brought back to the front when that window is clicked.
      Backend().ShowErrorBox(FTitle, text, owner);
    }
  }
  FBoxOpen = false;
}

}  // namespace platform
