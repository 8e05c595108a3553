// A control that nobody sees and that screen readers speak: each announcement comes on show as
// an object of the role "notification", which screen readers speak when it appears, whatever
// has the keyboard focus.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Controls.h"

namespace platform {

class TAnnouncer : public TControl {
 public:
  explicit TAnnouncer(TComponent* AOwner);
  ~TAnnouncer() override;

  // Says text, or, within the minimum gap of the latest announcement, once the gap has passed;
  // a newer announcement replaces one that waits. Screen readers queue what they are given,
  // so the gap keeps a fast run of announcements from piling up behind what it tells of; with
  // no assistive technology listening, nothing waits.
  void Announce(const std::string& text);
  // Says text at once, and drops an announcement that waits.
  void AnnounceNow(const std::string& text);
  std::chrono::milliseconds MinimumGap() const { return FMinimumGap; }
  void SetMinimumGap(std::chrono::milliseconds gap) { FMinimumGap = gap; }
  // The latest announcement said, empty before the first; and the one that waits, if any.
  const std::string& Said() const { return FSaid; }
  const std::string& Waiting() const { return FWaiting; }

  TAccessibleFacts AccessibleFacts() const override;

 private:
  void Say(const std::string& text);
  void SayWaiting();

  std::chrono::milliseconds FMinimumGap{0};
  std::string FSaid;
  std::string FWaiting;
  TClock::time_point FSaidAt;
  // Armed while an announcement waits for the gap to pass.
  std::unique_ptr<TTimerPeer> FGap;
  bool FGapArmed = false;
};

}  // namespace platform
