// The fake backend: alarms that record their due time until the test sets them off, bitmap painters
// that fill rectangles, and control peers that keep what they are told.
#include "tests/support/FakeBackend.h"

#include "platform/core/Form.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace testsupport {
namespace {

// Splits each timer and wake into a peer that the caller owns and a shared record that the backend
// lists, so a test can act on the record. GoOff moves the clock and runs an alarm's tick; TurnLoop
// calls woken for the wakes whose ring count has changed. Freeing a timer peer takes its alarm off
// the list at once, while a freed wake peer only marks its record as ended. A timer peer refers to
// the backend's own list, so it has to be freed before the backend. Painters write straight into
// the caller's pixels.
class FakeTimer : public platform::TTimerPeer {
 public:
  FakeTimer(std::shared_ptr<FakeBackend::Alarm> alarm, std::vector<std::shared_ptr<FakeBackend::Alarm>>& all)
      : FAlarm(std::move(alarm)), FAll(all) {}
  ~FakeTimer() override { FAll.erase(std::remove(FAll.begin(), FAll.end(), FAlarm), FAll.end()); }
  FakeTimer(const FakeTimer&) = delete;
  FakeTimer& operator=(const FakeTimer&) = delete;
  // Arming again replaces the due time, so an alarm has at most one; Arms counts every call,
  // re-arming included.
  void Arm(platform::TClock::time_point due) override {
    FAlarm->Due = due;
    ++FAlarm->Arms;
  }
  void Disarm() override { FAlarm->Due.reset(); }

 private:
  std::shared_ptr<FakeBackend::Alarm> FAlarm;
  std::vector<std::shared_ptr<FakeBackend::Alarm>>& FAll;
};

// Rings count on the backend's side of the wake, which the peer shares so that it may outlive
// the backend.
class FakeWake : public platform::TWakePeer {
 public:
  explicit FakeWake(std::shared_ptr<FakeBackend::Wake> wake) : FWake(std::move(wake)) {}
  ~FakeWake() override { FWake->Ended = true; }
  FakeWake(const FakeWake&) = delete;
  FakeWake& operator=(const FakeWake&) = delete;
  // May run on any thread, so it touches nothing but the atomic count; woken itself is called
  // later, in TurnLoop.
  void Ring() noexcept override { FWake->Rings.fetch_add(1); }

 private:
  std::shared_ptr<FakeBackend::Wake> FWake;
};

// Fills rectangles pixel by pixel, in the 32-bit format or 5 bits a channel.
class FakePainter : public platform::TPaintPeer {
 public:
  FakePainter(platform::TPixels& pixels, std::vector<std::string>& texts) : FPixels(pixels), FTexts(texts) {}
  platform::TPoint Size() const override { return {FPixels.Width, FPixels.Height}; }
  // Right and Bottom are exclusive and the rectangle is clipped to the bitmap: {-3, 0, 2, 1} fills
  // only x 0 and 1. Put relies on this clipping.
  void FillRect(const platform::TRect& r, platform::TColor c) override {
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, FPixels.Height); ++y) {
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, FPixels.Width); ++x) Put(x, y, c);
    }
  }
  // Each pass draws a one-pixel ring further in, so the frame stays inside r: for {0, 0, 10, 10}
  // and width 2 the second ring is {1, 1, 9, 9}.
  void FrameRect(const platform::TRect& r, platform::TColor c, int width) override {
    for (int i = 0; i < width; ++i) {
      const platform::TRect f{r.Left + i, r.Top + i, r.Right - i, r.Bottom - i};
      FillRect({f.Left, f.Top, f.Right, f.Top + 1}, c);
      FillRect({f.Left, f.Bottom - 1, f.Right, f.Bottom}, c);
      FillRect({f.Left, f.Top, f.Left + 1, f.Bottom}, c);
      FillRect({f.Right - 1, f.Top, f.Right, f.Bottom}, c);
    }
  }
  void DrawPixels(const platform::TRect&, const platform::TPixels&, const platform::TRect&) override {}
  void DrawText(const platform::TRect&, const std::string& text, const platform::TFont&, platform::TColor,
                unsigned) override {
    FTexts.push_back(text);
  }

 private:
  void Put(int x, int y, platform::TColor c) {
    std::uint8_t* row = FPixels.Bits + static_cast<std::ptrdiff_t>(y) * FPixels.Stride;
    // A TColor has red in its lowest byte, while both pixel formats have it above green and blue:
    // 0x0000FF becomes 0xFFFF0000 in 32 bits and 0x7C00 in 15.
    const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (FPixels.Format == platform::pf15bit) {
      const auto v = static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      std::memcpy(row + 2 * x, &v, sizeof v);
    } else {
      const std::uint32_t v = 0xFF000000u | (r << 16) | (g << 8) | b;
      std::memcpy(row + 4 * x, &v, sizeof v);
    }
  }

  platform::TPixels& FPixels;
  std::vector<std::string>& FTexts;
};

}  // namespace

platform::TControlPeer* FakeBackend::NewControl(platform::TControl& control) {
  auto* peer = new FakeControl;
  peer->Control = &control;
  return peer;
}

platform::TControlPeer* FakeBackend::NewWindow(platform::TForm& form) {
  return NewControl(form);
}

// The press callback is dropped here, so a test cannot press a button through this peer.
platform::TControlPeer* FakeBackend::NewButton(platform::TControl& button, std::function<void()>) {
  return NewControl(button);
}

void FakeBackend::CallLater(std::function<void()> call, std::weak_ptr<const void> alive) {
  // Whether the owner lives is asked when the call runs, not when it is posted. An empty alive
  // counts as expired, so such a call does nothing.
  Later.push_back([call = std::move(call), alive = std::move(alive)] {
    if (!alive.expired()) call();
  });
}

std::unique_ptr<platform::TPaintPeer> FakeBackend::NewPainter(platform::TPixels& pixels) {
  return std::make_unique<FakePainter>(pixels, Texts);
}

std::unique_ptr<platform::TTimerPeer> FakeBackend::NewTimer(std::function<void()> tick) {
  auto alarm = std::make_shared<Alarm>();
  alarm->Tick = std::move(tick);
  FAlarms.push_back(alarm);
  return std::make_unique<FakeTimer>(alarm, FAlarms);
}

// A disarmed alarm is left alone. The clock never goes back: with the time at 7 s, an alarm due at
// 5 s goes off at 7 s.
void FakeBackend::GoOff(Alarm& alarm, platform::TClock::duration late) {
  if (!alarm.Due) return;
  FNow = std::max(FNow, *alarm.Due + late);
  // Disarmed before the tick runs, so that a tick which arms its timer again keeps the new due
  // time.
  alarm.Due.reset();
  // The tick may free the timer, and with it the alarm: it is called from a copy.
  const std::function<void()> tick = alarm.Tick;
  tick();
}

std::unique_ptr<platform::TWakePeer> FakeBackend::NewWake(std::function<void()> woken, std::function<void()> gone) {
  if (!ApplicationRuns) return nullptr;
  auto wake = std::make_shared<Wake>();
  wake->Woken = std::move(woken);
  wake->Gone = std::move(gone);
  // Ended records are swept out here, since freeing a wake's peer does not touch the list.
  std::erase_if(FWakes, [](const auto& w) { return w->Ended; });
  FWakes.push_back(wake);
  return std::make_unique<FakeWake>(wake);
}

std::vector<std::shared_ptr<FakeBackend::Wake>> FakeBackend::Wakes() const {
  std::vector<std::shared_ptr<Wake>> wakes;
  for (const auto& w : FWakes)
    if (!w->Ended) wakes.push_back(w);
  return wakes;
}

int FakeBackend::TurnLoop() {
  int woken = 0;
  // What woken does may make or free wakes: the turn goes over the ones there now.
  for (const auto& wake : Wakes()) {
    // Rings merge: three since the last turn give one call of woken, because Seen takes over the
    // whole count.
    const int rings = wake->Rings.load();
    // Ended is asked again because an earlier woken in this turn may have freed this wake's peer.
    if (wake->Ended || rings == wake->Seen) continue;
    // Noted before the call, so a ring that arrives during woken is left for the next turn.
    wake->Seen = rings;
    ++woken;
    wake->Woken();
  }
  return woken;
}

void FakeBackend::EndApplication() {
  // Cleared first, so a gone handler that asks for a new wake gets nullptr.
  ApplicationRuns = false;
  for (const auto& wake : Wakes()) {
    wake->Ended = true;
    wake->Gone();
  }
  FWakes.clear();
}

}  // namespace testsupport
