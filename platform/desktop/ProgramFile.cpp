// The running program's file on Linux, from the process's own entry in /proc.
#include "platform/desktop/ProgramFile.h"

#include <system_error>

namespace platform {

std::filesystem::path ProgramFile() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

}  // namespace platform
