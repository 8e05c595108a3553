// The error box brought back to the front of the window it blocks.
#pragma once

namespace platform {

// From now on, while an error box is open, the window it blocks taking the keyboard (the user
// clicked it) brings the box back to the front. Only the first call in a Qt application acts.
void KeepErrorBoxesInFront();

}  // namespace platform
