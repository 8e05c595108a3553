// A timer's alarm on Qt. A QTimer alone counts whole milliseconds from the moment it is
// started, and the event loop rounds every wait up to a whole millisecond, so a timer that
// sleeps and resumes through one lands up to a millisecond off its beat, and often a
// millisecond after a plain periodic QTimer of the same beat. Here a kernel timer descriptor set
// to the due time itself wakes the program for the tick, once; a QTimer set for the same due
// time, rounded up, stands by to tick in its turn among the program's other timers when the
// program was held up past the due time.
#include "platform/qt/QtBackend.h"

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/a11y/Accessible.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/QtButton.h"
#include "platform/qt/QtWindow.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtPaint.h"

namespace platform {
namespace {

// steady_clock reads CLOCK_MONOTONIC on Linux, the clock the descriptor counts in.
timespec ToTimespec(TClock::time_point t) {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return ts;
}

// Two alarms are set for each due time; the tick sets both again, so only one of them wakes
// the program. The descriptor that the event loop watches goes off at the due time itself and
// ticks. The QTimer goes off at the due time rounded up to the millisecond: in a program held up
// past the due time, it ticks in its turn among the program's other timers, in the order they
// fell due, where the descriptor, served before any timer, would jump the queue.
class QtTimerPeer : public TTimerPeer {
 public:
  explicit QtTimerPeer(std::function<void()> tick) : FTick(std::move(tick)) {
    FInTurn.setTimerType(Qt::PreciseTimer);
    FInTurn.setSingleShot(true);
    QObject::connect(&FInTurn, &QTimer::timeout, [this] { FTick(); });
    FAlarm = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (FAlarm < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    FNotifier = std::make_unique<QSocketNotifier>(FAlarm, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
      std::uint64_t expirations = 0;
      if (::read(FAlarm, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
      // Woken a millisecond or more after the due time, the program was held up: the QTimer,
      // due by now, ticks in its turn. Sooner, this is the wake for the tick.
      if (TClock::now() - FDue >= std::chrono::milliseconds(1)) return;
      FTick();  // may free this peer: nothing of it is touched after
    });
  }
  ~QtTimerPeer() override {
    FNotifier.reset();
    ::close(FAlarm);
  }
  QtTimerPeer(const QtTimerPeer&) = delete;
  QtTimerPeer& operator=(const QtTimerPeer&) = delete;

  void Arm(TClock::time_point due) override {
    FDue = due;
    FInTurn.start(std::chrono::ceil<std::chrono::milliseconds>(due - TClock::now()));
    itimerspec alarm{};
    alarm.it_value = ToTimespec(due);
    timerfd_settime(FAlarm, TFD_TIMER_ABSTIME, &alarm, nullptr);
  }

  void Disarm() override {
    FInTurn.stop();
    // Clearing needs a zero value.
    const itimerspec alarm{};
    timerfd_settime(FAlarm, 0, &alarm, nullptr);
  }

 private:
  std::function<void()> FTick;
  TClock::time_point FDue;
  int FAlarm = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
  QTimer FInTurn;
};

// A wake: an eventfd that the event loop watches through a notifier, which is the
// application's child and goes with it. Only the descriptor is shared with the threads that
// ring, none of Qt's objects.
class QtWakePeer : public TWakePeer {
 public:
  QtWakePeer(QCoreApplication& app, std::function<void()> woken, std::function<void()> gone)
      : FWoken(std::move(woken)), FGone(std::move(gone)) {
    if (FFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    FNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, &app);
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier, [this] {
      std::uint64_t count = 0;
      while (::read(FFd, &count, sizeof count) < 0 && errno == EINTR) {
      }
      FWoken();
    });
    QObject::connect(FNotifier, &QObject::destroyed, [this] { FGone(); });
  }
  ~QtWakePeer() override {
    // Freed before the application ends: neither woken nor gone is called any more.
    if (FNotifier) {
      QObject::disconnect(FNotifier, nullptr, nullptr, nullptr);
      delete FNotifier;
    }
    ::close(FFd);
  }
  QtWakePeer(const QtWakePeer&) = delete;
  QtWakePeer& operator=(const QtWakePeer&) = delete;

  // Once the notifier is gone nothing reads the count, which only grows.
  void Ring() noexcept override {
    const std::uint64_t one = 1;
    while (::write(FFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

 private:
  const int FFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::function<void()> FWoken;
  std::function<void()> FGone;
  QPointer<QSocketNotifier> FNotifier;
};

}  // namespace

std::unique_ptr<TTimerPeer> QtBackend::NewTimer(std::function<void()> tick) {
  return std::make_unique<QtTimerPeer>(std::move(tick));
}

// Assistive technologies read every peer from its control's facts.
TControlPeer* QtBackend::NewControl(TControl& control) {
  InstallAccessibility();
  return new ControlWidget(&control);
}

TControlPeer* QtBackend::NewWindow(TForm& form) {
  InstallAccessibility();
  return new QtWindow(form);
}

TControlPeer* QtBackend::NewButton(TControl& button, std::function<void()> press) {
  InstallAccessibility();
  return NewQtButton(button, std::move(press));
}

std::shared_ptr<void> QtBackend::StartApplication(int& argc, char** argv) {
  InstallAccessibility();
  if (QApplication::instance() != nullptr) return nullptr;
  return std::make_shared<QApplication>(argc, argv);
}

void QtBackend::SetDesktopFileName(const std::string& name) {
  QGuiApplication::setDesktopFileName(QString::fromStdString(name));
}

int QtBackend::RunEventLoop() { return QApplication::exec(); }

void QtBackend::CallLater(std::function<void()> call, std::weak_ptr<const void> alive) {
  QTimer::singleShot(0, qApp, [call = std::move(call), alive = std::move(alive)] {
    if (!alive.expired()) call();
  });
}

void QtBackend::ShowErrorBox(const std::string& title, const std::string& text, TControlPeer* owner) {
  QWidget* parent = owner != nullptr ? dynamic_cast<QWidget*>(owner) : QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                  parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::unique_ptr<TPaintPeer> QtBackend::NewPainter(TPixels& pixels) {
  return std::make_unique<QtPaintPeer>(pixels);
}

std::unique_ptr<TWakePeer> QtBackend::NewWake(std::function<void()> woken, std::function<void()> gone) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  return std::make_unique<QtWakePeer>(*app, std::move(woken), std::move(gone));
}

bool QtBackend::AssistiveTechnologyListening() const { return QAccessible::isActive(); }

TColor QtBackend::SystemColor(unsigned index) const { return QtSystemColor(index); }

TBackend& DefaultBackend() {
  static QtBackend backend;
  return backend;
}

}  // namespace platform
