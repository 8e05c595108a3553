// Timer over a precise QTimer, so that 300, 500 and 700 ms steps keep their length.
#include "platform/Timer.h"

#include <QTimer>
#include <algorithm>

#include "platform/Guard.h"

namespace platform {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
  FTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
  Restart();
}

void TTimer::Tick() {
  FBeat = std::chrono::steady_clock::now();
  // A resumed timer first waits out the rest of its beat, then ticks at its interval again.
  if (FTimer->interval() != static_cast<int>(FInterval)) FTimer->start(static_cast<int>(FInterval));
  Guarded([this] {
    if (OnTimer) OnTimer(this);
  });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(unsigned ms) {
  ms = std::min(ms, 0x7FFFFFFFu);  // what a QTimer can count
  if (ms == FInterval) return;
  FInterval = ms;
  Restart();
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Restart();
}

void TTimer::SetIdle(bool v) {
  if (v == FIdle) return;
  FIdle = v;
  if (FIdle) {
    FTimer->stop();
    return;
  }
  if (!FEnabled || FInterval == 0) return;
  using namespace std::chrono;
  const auto interval = milliseconds(FInterval);
  const auto since = duration_cast<milliseconds>(steady_clock::now() - FBeat);
  const auto left = interval - since % interval;
  FTimer->start(static_cast<int>(left.count()));
}

int TTimer::RemainingTime() const { return FTimer->isActive() ? FTimer->remainingTime() : -1; }

void TTimer::Restart() {
  FBeat = std::chrono::steady_clock::now();
  if (FEnabled && FInterval > 0 && !FIdle) {
    FTimer->start(static_cast<int>(FInterval));
  } else {
    FTimer->stop();
  }
}

}  // namespace platform
