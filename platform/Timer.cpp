// Timer whose ticks fall on a grid of due times in the monotonic clock, to the nanosecond. A
// QTimer alone counts whole milliseconds from the moment it is started, and the event loop
// rounds every wait up to a whole millisecond, so a timer that sleeps and resumes through one
// lands up to a millisecond off its beat, and often a millisecond after a plain periodic QTimer
// of the same beat. Here a kernel timer descriptor set to the due time itself wakes the program
// for the tick, once; a QTimer set for the same due time, rounded up, stands by to tick in its
// turn among the program's other timers when the program was held up past the due time.
#include "platform/Timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

#include "platform/BeatGrid.h"
#include "platform/Guard.h"

namespace platform {

namespace {

// steady_clock reads CLOCK_MONOTONIC on Linux, the clock the descriptor counts in.
timespec ToTimespec(std::chrono::steady_clock::time_point t) {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return ts;
}

}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FInTurn(std::make_unique<QTimer>()) {
  FInTurn->setTimerType(Qt::PreciseTimer);
  FInTurn->setSingleShot(true);
  QObject::connect(FInTurn.get(), &QTimer::timeout, [this] { Tick(); });
  FAlarm = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (FAlarm < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
  FNotifier = std::make_unique<QSocketNotifier>(FAlarm, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
    std::uint64_t expirations = 0;
    if (::read(FAlarm, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
    // Woken a millisecond or more after the due time, the program was held up: the QTimer,
    // due by now, ticks in its turn. Sooner, this is the wake for the tick.
    if (TClock::now() - FDue >= std::chrono::milliseconds(1)) return;
    Tick();
  });
  Restart();
}

TTimer::~TTimer() {
  *FAlive = false;
  FNotifier.reset();
  ::close(FAlarm);
}

void TTimer::SetInterval(unsigned ms) {
  // After a late tick the next one may lie up to one and a half intervals ahead, a time that
  // RemainingTime and the QTimer count in an int of milliseconds.
  ms = std::min(ms, static_cast<unsigned>(INT_MAX / 2));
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
  Arm();
}

void TTimer::Restart() {
  FOrigin = TClock::now();
  Arm();
}

TTimer::TClock::time_point TTimer::NextDue(TClock::time_point now) const {
  // Inside a tick, the tick under way is the latest one.
  return NextBeat(FOrigin, std::chrono::milliseconds(FInterval), now, FTicking ? now : FLastTick);
}

void TTimer::Arm() {
  if (FTicking) return;  // the tick arms the next beat once its handler returns
  FArmed = FEnabled && FInterval > 0 && !FIdle;
  itimerspec alarm{};
  if (FArmed) {
    const auto now = TClock::now();
    FDue = NextDue(now);
    FInTurn->start(std::chrono::ceil<std::chrono::milliseconds>(FDue - now));
    alarm.it_value = ToTimespec(FDue);
  } else {
    FInTurn->stop();
  }
  // Clearing needs a zero value; a due time is never zero, since the clock counts from boot.
  timerfd_settime(FAlarm, FArmed ? TFD_TIMER_ABSTIME : 0, &alarm, nullptr);
}

void TTimer::Tick() {
  if (!FArmed) return;
  FArmed = false;
  FTicking = true;
  const std::shared_ptr<bool> alive = FAlive;
  // A tick handled late, even by several beats, is one tick; the next one keeps the beat.
  Guarded([this] {
    if (OnTimer) OnTimer(this);
  });
  if (!*alive) return;
  FTicking = false;
  FLastTick = TClock::now();
  Arm();
}

int TTimer::RemainingTime() const {
  using namespace std::chrono;
  if (!FEnabled || FInterval == 0 || FIdle) return -1;
  const auto now = TClock::now();
  // Inside a tick the next one is not yet armed: it falls on the next beat.
  const auto due = FArmed ? FDue : NextDue(now);
  if (due <= now) return 0;
  return static_cast<int>(ceil<milliseconds>(due - now).count());
}

}  // namespace platform
