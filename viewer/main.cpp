// The zoom viewer: shows the frames 1.jpg to 8.jpg of the folder named on its command line, or
// of the working directory, stepped by a jog slider. Its entry on Linux.
#include <cstdlib>
#include <initializer_list>

#include "viewer/Main.h"

namespace {

// A desktop to show an error box on: an X11 or Wayland display, or a Qt platform named (such
// as offscreen).
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A terminal's user reads standard error; the menu entry asks for the box (--error-box).
  return viewer::RunViewer(argc, argv, {.ShowsBoxes = HasDisplay(), .BoxesEveryBadArgument = false});
}
