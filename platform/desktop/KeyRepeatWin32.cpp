// Held keys on Windows. A held key repeats as WM_KEYDOWN alone, with bit 30 of lParam (the
// key's previous state) set, and its WM_KEYUP comes only as the key comes up: the window's
// peer reads the bit, so a repeat never reads as letting go, and there is nothing to ask.
#include "platform/desktop/KeyRepeat.h"

namespace platform {

bool SetKeyRepeatsAsPresses(bool on) {
  // Windows always sends them as presses; it cannot send them as releases and presses again.
  return on;
}

}  // namespace platform
