// A backend with no toolkit under it, for the core's rules: its clock stands still until the
// test moves it, its alarms go off only when the test says so, and it paints on a bitmap's
// pixels by filling the rectangles it is given (text it only records). Its control peers only
// keep what they are told; a test plays the toolkit by calling the controls' entry points.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Backend.h"

namespace testsupport {

// What a control's fake peer was told.
struct FakeControl : platform::TControlPeer {
  platform::TControl* Control = nullptr;  // nullptr once detached
  platform::TControlPeer* Parent = nullptr;
  platform::TRect Bounds;
  bool Shown = false;
  bool IsOpaque = false;
  bool MouseTransparent = false;
  int Invalidations = 0;
  std::string Name;
  std::string Description;
  // The changes told to assistive technologies, in order.
  std::vector<platform::TAccessibleChange> AccessibleChanges;

  void Detach() override { Control = nullptr; }
  void SetParent(platform::TControlPeer* parent) override {
    Parent = parent;
    Shown = false;
  }
  void SetBounds(const platform::TRect& bounds) override { Bounds = bounds; }
  void SetShown(bool shown) override { Shown = shown; }
  void Invalidate() override { ++Invalidations; }
  bool CanPaintNow() const override { return false; }
  void PaintNow() override {}
  bool Opaque() const override { return IsOpaque; }
  void SetOpaque(bool opaque) override { IsOpaque = opaque; }
  void SetMouseTransparent(bool transparent) override { MouseTransparent = transparent; }
  void SetAccessibleTexts(const std::string& name, const std::string& description) override {
    Name = name;
    Description = description;
  }
  void NotifyAccessible(platform::TAccessibleChange change) override { AccessibleChanges.push_back(change); }
};

class FakeBackend : public platform::TBackend {
 public:
  // A wake's part that the backend keeps: its peer rings it from any thread, the test's turn
  // of the loop calls woken.
  struct Wake {
    std::function<void()> Woken;
    std::function<void()> Gone;
    std::atomic<int> Rings{0};  // how many times it was rung
    int Seen = 0;               // the rings the last turn saw
    bool Ended = false;         // gone was called, or its peer freed
  };
  struct Alarm {
    std::function<void()> Tick;
    std::optional<platform::TClock::time_point> Due;  // empty while disarmed
    int Arms = 0;                                      // how many times it was set
  };

  // In use from construction to destruction, when its application ends.
  FakeBackend() { platform::SetBackend(this); }
  ~FakeBackend() override {
    EndApplication();
    platform::SetBackend(nullptr);
  }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  platform::TClock::time_point Now() const override { return FNow; }
  std::unique_ptr<platform::TTimerPeer> NewTimer(std::function<void()> tick) override;
  platform::TControlPeer* NewControl(platform::TControl& control) override;
  // Windows and buttons are controls like any other here.
  platform::TControlPeer* NewWindow(platform::TForm& form) override;
  platform::TControlPeer* NewButton(platform::TControl& button, std::function<void()> press) override;
  // No application and no event loop: later calls wait in Later until the test runs them.
  std::shared_ptr<void> StartApplication(int&, char**) override { return nullptr; }
  void SetDesktopFileName(const std::string&) override {}
  int RunEventLoop() override { return 0; }
  void CallLater(std::function<void()> call, std::weak_ptr<const void> alive) override;
  // Error boxes are only recorded, as "title: text".
  void ShowErrorBox(const std::string& title, const std::string& text, platform::TControlPeer*) override {
    ErrorBoxes.push_back(title + ": " + text);
  }

  std::vector<std::function<void()>> Later;
  std::vector<std::string> ErrorBoxes;
  std::unique_ptr<platform::TPaintPeer> NewPainter(platform::TPixels& pixels) override;

  // The texts written, in order.
  std::vector<std::string> Texts;

  // Whether an application runs, whose wakes NewWake makes.
  bool ApplicationRuns = true;
  std::unique_ptr<platform::TWakePeer> NewWake(std::function<void()> woken, std::function<void()> gone) override;
  // One turn of the event loop for the wakes: calls woken once for each wake rung since the
  // last turn. Returns how many were woken.
  int TurnLoop();
  // The application ends: each wake still there hears gone, and no wake is made any more.
  void EndApplication();
  // The wakes made so far that are not ended, oldest first.
  std::vector<std::shared_ptr<Wake>> Wakes() const;

  // Whether an assistive technology listens.
  bool Listening = false;
  bool AssistiveTechnologyListening() const override { return Listening; }

  // Moves the clock on by d.
  void Advance(platform::TClock::duration d) { FNow += d; }
  // The alarms made so far, oldest first; an alarm whose timer was freed is gone.
  const std::vector<std::shared_ptr<Alarm>>& Alarms() const { return FAlarms; }
  // Moves the clock to the alarm's due time plus late, and lets it go off.
  void GoOff(Alarm& alarm, platform::TClock::duration late = {});

 private:
  platform::TClock::time_point FNow = platform::TClock::time_point(std::chrono::hours(1));
  std::vector<std::shared_ptr<Alarm>> FAlarms;
  std::vector<std::shared_ptr<Wake>> FWakes;
};

}  // namespace testsupport
