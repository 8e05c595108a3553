// Timer over a precise QTimer, so that 300, 500 and 700 ms steps keep their length.
#include "platform/Timer.h"

#include <QTimer>

#include "platform/Guard.h"

namespace platform {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
  FTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
    Guarded([this] {
      if (OnTimer) OnTimer(this);
    });
  });
  Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(unsigned ms) {
  if (ms == FInterval) return;
  FInterval = ms;
  Restart();
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Restart();
}

void TTimer::Restart() {
  if (FEnabled && FInterval > 0) {
    FTimer->start(static_cast<int>(std::min(FInterval, 0x7FFFFFFFu)));
  } else {
    FTimer->stop();
  }
}

}  // namespace platform
