// A file read whole through the system's own file interface: the one place where the picture
// pipeline meets the file system, with one implementation for POSIX systems and one for
// Windows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A size limit as the user reads it: "256 Mo".
inline std::string SizeText(std::size_t bytes) { return std::to_string(bytes >> 20) + " Mo"; }

// Reads the file named fileName (UTF-8) whole, into one buffer of the size it has when it is
// opened. A name that is not a regular file that can be opened for reading, or a read that
// fails, throws EFOpenError with the name as given; a file larger than maxSize throws
// EFileTooLarge without reading it. A file that changes while it is read gives what could be
// read of it, up to the size it had when it was opened.
std::vector<unsigned char> ReadWholeFile(const std::string& fileName, std::size_t maxSize);

}  // namespace platform
