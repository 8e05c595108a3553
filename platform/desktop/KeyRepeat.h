// How a held key's repeats reach the program on X11.
//
// By default the X server repeats a held key as a release and a press with the same time
// stamp, and Qt tells that release from a real one only by the press already waiting in its
// queue when the release is handled. On a busy machine the press may come a moment later: the
// release then reads as the key coming up, and whatever the key holds lets go for a moment.
// Asked, the server sends a held key's repeats as presses alone, and a release is always the
// key coming up (XKB's detectable auto-repeat, set for this program's connection only).
#pragma once

namespace platform {

// Asks for a held key's repeats as presses alone (on), or as releases and presses again (off).
// Returns whether the server now sends them as asked; false where the display is not X11 (on
// Wayland the program makes the repeats itself and tells them apart) or lacks the extension.
bool SetKeyRepeatsAsPresses(bool on);

}  // namespace platform
