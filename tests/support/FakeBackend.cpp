// The fake backend's alarms: each records its due time until the test sets it off.
#include "tests/support/FakeBackend.h"

#include <algorithm>

namespace testsupport {
namespace {

class FakeTimer : public platform::TTimerPeer {
 public:
  FakeTimer(std::shared_ptr<FakeBackend::Alarm> alarm, std::vector<std::shared_ptr<FakeBackend::Alarm>>& all)
      : FAlarm(std::move(alarm)), FAll(all) {}
  ~FakeTimer() override { FAll.erase(std::remove(FAll.begin(), FAll.end(), FAlarm), FAll.end()); }
  FakeTimer(const FakeTimer&) = delete;
  FakeTimer& operator=(const FakeTimer&) = delete;
  void Arm(platform::TClock::time_point due) override {
    FAlarm->Due = due;
    ++FAlarm->Arms;
  }
  void Disarm() override { FAlarm->Due.reset(); }

 private:
  std::shared_ptr<FakeBackend::Alarm> FAlarm;
  std::vector<std::shared_ptr<FakeBackend::Alarm>>& FAll;
};

}  // namespace

std::unique_ptr<platform::TTimerPeer> FakeBackend::NewTimer(std::function<void()> tick) {
  auto alarm = std::make_shared<Alarm>();
  alarm->Tick = std::move(tick);
  FAlarms.push_back(alarm);
  return std::make_unique<FakeTimer>(alarm, FAlarms);
}

void FakeBackend::GoOff(Alarm& alarm, platform::TClock::duration late) {
  if (!alarm.Due) return;
  FNow = std::max(FNow, *alarm.Due + late);
  alarm.Due.reset();
  // The tick may free the timer, and with it the alarm: it is called from a copy.
  const std::function<void()> tick = alarm.Tick;
  tick();
}

}  // namespace testsupport
