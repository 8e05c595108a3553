// The keyboard jog: which notch of the jog slider the keys held down ask for. Holding a jog
// key deflects the jog, the key pressed last deciding where; Shift switches the arrows to
// their second notch; letting go of the last one springs the jog back.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Keys.h"

namespace viewer {

using platform::Word;

// What the slider is to do after a key: nothing, a drag to Position, or the drag's release.
struct TJogStep {
  enum TKind { Nothing, Drag, Release };
  TKind Kind = Nothing;
  Word Position = 0;
  friend bool operator==(const TJogStep&, const TJogStep&) = default;
};

class TKeyJog {
 public:
  // The slider's centre, where the jog stands when no key drives it.
  static constexpr Word Centre = 3;

  // The Position a jog key asks for: Up 4 and Down 2, with Shift 5 and 1; Page Up 6 and Page
  // Down 0, Shift or not. Nothing for any other key.
  static std::optional<Word> NotchOf(Word key, bool shift);

  // A key went down, or repeats while held. A jog key pressed while the pointer drags the
  // thumb is ignored until it comes up.
  TJogStep KeyDown(Word key, bool shift, bool pointerDrags);
  // A key came up.
  TJogStep KeyUp(Word key, bool shift);
  // The keys held now stop driving the jog (the pointer took the thumb over); they are
  // ignored until they come up.
  void Spend();
  // Forgets every key, whose releases will not be seen (the window lost the keyboard).
  // Returns whether the keys were driving the jog.
  bool Clear();
  // Jog keys are driving the jog.
  bool Active() const { return !FDriving.empty(); }

 private:
  // The drag that the key pressed last asks for, unless the jog already stands there.
  TJogStep Follow();
  static bool Holds(const std::vector<Word>& keys, Word key);
  static void Drop(std::vector<Word>& keys, Word key);

  std::vector<Word> FDriving;  // jog keys held that drive the jog, oldest first
  std::vector<Word> FIgnored;  // jog keys held that do not
  bool FShift = false;
  Word FPosition = Centre;
};

}  // namespace viewer
