// Timer whose ticks fall on a grid of due times in the monotonic clock, to the nanosecond. A
// QTimer alone counts whole milliseconds from the moment it is started, so a timer that sleeps
// and resumes through one lands up to a millisecond off its beat at every resume. Here a
// QTimer armed for the due time rounded down wakes the program just before it, in its place
// among the program's other timers, and a kernel timer descriptor set to the due time itself
// gives the tick.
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

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FApproach(std::make_unique<QTimer>()) {
  FApproach->setTimerType(Qt::PreciseTimer);
  FApproach->setSingleShot(true);
  QObject::connect(FApproach.get(), &QTimer::timeout, [this] { Approach(); });
  FAlarm = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (FAlarm < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
  FNotifier = std::make_unique<QSocketNotifier>(FAlarm, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
    std::uint64_t expirations = 0;
    if (::read(FAlarm, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations)) Tick();
  });
  Restart();
}

TTimer::~TTimer() {
  *FAlive = false;
  FNotifier.reset();
  ::close(FAlarm);
}

void TTimer::SetInterval(unsigned ms) {
  ms = std::min(ms, static_cast<unsigned>(INT_MAX));  // what RemainingTime can report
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

namespace {

// The first point of the grid origin + k * interval (k >= 1) after now.
std::chrono::steady_clock::time_point NextBeat(std::chrono::steady_clock::time_point origin,
                                               std::chrono::milliseconds interval,
                                               std::chrono::steady_clock::time_point now) {
  const auto since = now - origin;
  if (since < since.zero()) return origin + interval;
  return origin + (since / interval + 1) * interval;
}

}  // namespace

void TTimer::Arm() {
  if (FTicking) return;  // the tick arms the next beat once its handler returns
  static constexpr itimerspec kCleared{};
  timerfd_settime(FAlarm, 0, &kCleared, nullptr);
  FArmed = FEnabled && FInterval > 0 && !FIdle;
  if (!FArmed) {
    FApproach->stop();
    return;
  }
  const auto now = TClock::now();
  FDue = NextBeat(FOrigin, std::chrono::milliseconds(FInterval), now);
  FApproach->start(std::chrono::floor<std::chrono::milliseconds>(FDue - now));
}

void TTimer::Approach() {
  if (!FArmed) return;
  if (TClock::now() >= FDue) {
    Tick();  // late already, as a busy program may be: tick in the QTimer's turn
    return;
  }
  itimerspec alarm{};
  alarm.it_value = ToTimespec(FDue);
  timerfd_settime(FAlarm, TFD_TIMER_ABSTIME, &alarm, nullptr);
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
  Arm();
}

int TTimer::RemainingTime() const {
  using namespace std::chrono;
  if (!FEnabled || FInterval == 0 || FIdle) return -1;
  const auto now = TClock::now();
  // Inside a tick the next one is not yet armed: it falls on the next beat.
  const auto due = FArmed ? FDue : NextBeat(FOrigin, milliseconds(FInterval), now);
  if (due <= now) return 0;
  return static_cast<int>(ceil<milliseconds>(due - now).count());
}

}  // namespace platform
