// The error box on Windows: the box is a window owned by the window it blocks, and Windows
// keeps an owned window above its owner whatever the user clicks (activating the disabled
// owner brings its enabled owned box to the front with the keyboard). Nothing to do.
#include "platform/desktop/ErrorBoxFront.h"

namespace platform {

void KeepErrorBoxesInFront() {}

}  // namespace platform
