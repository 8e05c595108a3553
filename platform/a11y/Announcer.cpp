// The announcer: hidden until it has something to say, and drawn as nothing. Each
// announcement hides it, renames it and shows it again, which is what screen readers speak.
#include "platform/a11y/Announcer.h"

namespace platform {

TAnnouncer::TAnnouncer(TComponent* AOwner)
    : TControl(AOwner), FGap(Backend().NewTimer([this] {
        FGapArmed = false;
        SayWaiting();
      })) {
  // It takes no room and no pointer; it is on show only so that screen readers see it appear.
  SetBounds(0, 0, 0, 0);
  SetVisible(false);
  if (TControlPeer* peer = Peer()) peer->SetMouseTransparent(true);
}

TAnnouncer::~TAnnouncer() = default;

void TAnnouncer::Announce(const std::string& text) {
  // The gap is for a listener's queue. With no assistive technology listening nothing queues
  // up: the text is kept at once for one that starts listening, and no timer wakes the program
  // to say what would wait.
  if (FSaid.empty() || Backend().Now() - FSaidAt >= FMinimumGap || !Backend().AssistiveTechnologyListening()) {
    Say(text);
    return;
  }
  FWaiting = text;
  if (!FGapArmed) {
    FGap->Arm(FSaidAt + FMinimumGap);
    FGapArmed = true;
  }
}

void TAnnouncer::AnnounceNow(const std::string& text) { Say(text); }

void TAnnouncer::SayWaiting() {
  // Say clears what waits: it is given a copy.
  const std::string text = FWaiting;
  if (!text.empty()) Say(text);
}

void TAnnouncer::Say(const std::string& text) {
  FGap->Disarm();
  FGapArmed = false;
  FWaiting.clear();
  FSaid = text;
  FSaidAt = Backend().Now();
  // Hidden and shown again, it is spoken; with no assistive technology listening, the toolkit passes
  // those events to no one, and the hiding and showing cost a good part of a tick's work. It
  // is named all the same, so that one that starts listening reads what was said last.
  if (Visible() && !Backend().AssistiveTechnologyListening()) {
    SetAccessibleName(text);
    return;
  }
  SetVisible(false);
  SetAccessibleName(text);
  SetVisible(true);
}

TAccessibleFacts TAnnouncer::AccessibleFacts() const {
  TAccessibleFacts facts = TControl::AccessibleFacts();
  facts.Role = TAccessibleRole::Notification;
  return facts;
}

}  // namespace platform
