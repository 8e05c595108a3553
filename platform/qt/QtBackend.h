// The Qt 6 backend: one widget per control, the application and its event loop, the error
// box, the event loop's alarms for the core's timers and its wakes for worker threads,
// painting on bitmaps, the palette's system colours, and Qt's accessibility.
#pragma once

#include "platform/core/Backend.h"

namespace platform {

class QtBackend : public TBackend {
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
