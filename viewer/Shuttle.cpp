// The shuttle's rules, apart from the window and the slider that they drive.
#include "viewer/Shuttle.h"

#include <algorithm>

namespace viewer {

namespace {
constexpr Word kKeyJ = 'J';
constexpr Word kKeyK = 'K';
constexpr Word kKeyL = 'L';
constexpr Word kLastNotch = 6;
}  // namespace

bool TShuttle::IsShuttleKey(Word key, platform::TShiftState shift) {
  if ((shift & (platform::ssAlt | platform::ssCtrl)) != 0) return false;
  return key == kKeyJ || key == kKeyK || key == kKeyL;
}

TJogStep TShuttle::KeyDown(Word key) {
  if (key != kKeyJ && key != kKeyK && key != kKeyL) return {};
  // A held key stays in FHeld until KeyUp or ForgetKeys, so its repeats cannot climb a notch each.
  if (std::find(FHeld.begin(), FHeld.end(), key) != FHeld.end()) return {};
  FHeld.push_back(key);
  Word target = FPosition;
  // Going back at 1, L jumps across the centre to 4; further presses give 5, then 6, where it
  // stays.
  if (key == kKeyL) target = FPosition <= Centre ? Centre + 1 : std::min<Word>(FPosition + 1, kLastNotch);
  if (key == kKeyJ) target = FPosition >= Centre ? Centre - 1 : (FPosition == 0 ? 0 : FPosition - 1);
  if (key == kKeyK) target = Centre;
  if (target == FPosition) return {};
  // Stored before returning, since ShuttleKey reads Direction() straight after this call to test
  // for the end of the sequence.
  FPosition = target;
  if (target == Centre) return {TJogStep::Release, Centre};
  return {TJogStep::Drag, target};
}

void TShuttle::KeyUp(Word key) { FHeld.erase(std::remove(FHeld.begin(), FHeld.end(), key), FHeld.end()); }

}  // namespace viewer
