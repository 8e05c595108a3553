// The Windows backend: USER32 windows for the controls (Win32Peers.h), the event loop over the
// message queue and the timers' waitable timers, the wake that worker threads ring, the error
// box, GDI painting (Win32Paint.h) and the system colours of the user's scheme.
#pragma once

#include "platform/core/Backend.h"

namespace platform {

class Win32Backend : public TBackend {
 public:
  std::unique_ptr<TTimerPeer> NewTimer(std::function<void()> tick) override;
  TControlPeer* NewControl(TControl& control) override;
  TControlPeer* NewWindow(TForm& form) override;
  TControlPeer* NewButton(TControl& button, std::function<void()> press) override;
  std::shared_ptr<void> StartApplication(int& argc, char** argv) override;
  void SetDesktopFileName(const std::string& name) override;
  int RunEventLoop() override;
  void CallLater(std::function<void()> call, std::weak_ptr<const void> alive) override;
  void ShowErrorBox(const std::string& title, const std::string& text, TControlPeer* owner) override;
  std::unique_ptr<TPaintPeer> NewPainter(TPixels& pixels) override;
  std::unique_ptr<TWakePeer> NewWake(std::function<void()> woken, std::function<void()> gone) override;
  bool AssistiveTechnologyListening() const override;
  TColor SystemColor(unsigned index) const override;
};

}  // namespace platform
