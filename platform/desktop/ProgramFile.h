// Where the running program's file is, to find what is installed beside it.
#pragma once

#include <filesystem>

namespace platform {

// The path of the running program's file; empty when the system does not tell.
std::filesystem::path ProgramFile();

}  // namespace platform
