// The keyboard jog's rules, apart from the window and the slider that they drive.
#include "viewer/KeyJog.h"

#include <algorithm>

namespace viewer {

using namespace platform;

// Turns key events into slider steps by sorting the held jog keys into two lists, driving and
// ignored. KeyDown and KeyUp update the lists, and Follow turns the newest driving key into a Drag
// only if its notch differs from FPosition.
std::optional<Word> TKeyJog::NotchOf(Word key, bool shift) {
  switch (key) {
    case VK_UP:
      return shift ? 5 : 4;
    case VK_DOWN:
      return shift ? 1 : 2;
    case VK_PRIOR:
      return 6;
    case VK_NEXT:
      return 0;
    default:
      return std::nullopt;
  }
}

bool TKeyJog::Holds(const std::vector<Word>& keys, Word key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void TKeyJog::Drop(std::vector<Word>& keys, Word key) { keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end()); }

TJogStep TKeyJog::Follow() {
  if (!Active()) return {};
  // Only keys with a notch enter FDriving, so the optional holds a value. With Up held at 4,
  // pressing Shift gives a drag to 5.
  const Word target = *NotchOf(FDriving.back(), FShift);
  if (target == FPosition) return {};
  FPosition = target;
  return {TJogStep::Drag, target};
}

TJogStep TKeyJog::KeyDown(Word key, bool shift, bool pointerDrags) {
  if (key == VK_SHIFT) {
    FShift = true;
    return Follow();
  }
  if (!NotchOf(key, shift)) return {};
  FShift = shift;
  // A key already held repeats: the jog stays where the keys put it.
  if (Holds(FDriving, key) || Holds(FIgnored, key)) return Follow();
  if (pointerDrags) {
    FIgnored.push_back(key);
    return {};
  }
  FDriving.push_back(key);
  return Follow();
}

TJogStep TKeyJog::KeyUp(Word key, bool shift) {
  if (key == VK_SHIFT) {
    FShift = false;
    return Follow();
  }
  if (!NotchOf(key, shift)) return {};
  FShift = shift;
  Drop(FIgnored, key);
  if (!Holds(FDriving, key)) return {};
  Drop(FDriving, key);
  // With Up and then Down held, letting go of Down drags back to Up's 4.
  if (Active()) return Follow();
  FPosition = Centre;
  return {TJogStep::Release, Centre};
}

void TKeyJog::Spend() {
  // Kept as ignored, the held keys cannot restart the drag when they repeat.
  FIgnored.insert(FIgnored.end(), FDriving.begin(), FDriving.end());
  FDriving.clear();
  FPosition = Centre;
}

bool TKeyJog::Clear() {
  // Read first, because Active looks at the list emptied next.
  const bool driving = Active();
  FDriving.clear();
  FIgnored.clear();
  FShift = false;
  FPosition = Centre;
  return driving;
}

}  // namespace viewer
