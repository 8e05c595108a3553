// The shuttle, as video editors and players have it: L runs the jog forward with no key held,
// each further L one notch faster; J the same backwards; K stops. The jog stays latched at its
// notch until K, the end of the sequence, or another hand on the jog.
#pragma once

#include <vector>

#include "platform/core/Keys.h"
#include "viewer/KeyJog.h"

namespace viewer {

using platform::Word;

class TShuttle {
 public:
  static constexpr Word Centre = TKeyJog::Centre;

  // The shuttle's keys: J, K and L, alone or with Shift.
  static bool IsShuttleKey(Word key, platform::TShiftState shift);

  // A key went down. L from rest, or while going back, latches the first notch forward, and
  // while going forward one notch further, up to the last; J the same backwards; K stops. A
  // press of a key already down (a keyboard's repeat) changes nothing.
  TJogStep KeyDown(Word key);
  void KeyUp(Word key);
  // The keys down now will come up in another window.
  void ForgetKeys() { FHeld.clear(); }
  // The jog sprang back, whoever ended it: the shuttle is at rest.
  void Stopped() { FPosition = Centre; }

  // The notch the shuttle holds the jog at; Centre at rest.
  Word Position() const { return FPosition; }
  bool Running() const { return FPosition != Centre; }
  // The direction it runs in: +1 forward, -1 back, 0 at rest.
  int Direction() const { return FPosition > Centre ? +1 : FPosition < Centre ? -1 : 0; }

 private:
  std::vector<Word> FHeld;
  Word FPosition = Centre;
};

}  // namespace viewer
