// The desktop's standard dialogs that a program opens before it has a window of its own.
#pragma once

#include <string>

namespace platform {

// Asks the user for a folder, starting in start (the working folder when it is empty), with the
// desktop's own folder chooser where there is one (a portal, the desktop's theme), else Qt's.
// Puts the chosen folder's path, in the file system's encoding, in chosen and returns true;
// returns false when the user cancels.
bool SelectDirectory(const std::string& caption, const std::string& start, std::string& chosen);

}  // namespace platform
