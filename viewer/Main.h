// The program's start, shared by its entry on each system (main.cpp, WinMain.cpp): the command
// line, then the window and its event loop.
#pragma once

namespace viewer {

// What the system the program runs on tells about its user.
struct TDesktop {
  // There is a desktop that an error box can be shown on.
  bool ShowsBoxes = true;
  // The user reads no standard error: a windowed program started from the desktop has no
  // terminal. Every bad argument, and a folder or file that cannot be opened, is then shown in
  // an error box too, whatever the command line asks.
  bool BoxesEveryBadArgument = false;
};

// Runs the program on argv (UTF-8 on Windows, the file system's encoding elsewhere) and gives
// its exit status: 0, or 2 for a bad argument.
int RunViewer(int argc, char** argv, const TDesktop& desktop);

}  // namespace viewer
