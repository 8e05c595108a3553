// Reading a file whole on POSIX systems: open, fstat and read.
#include "platform/jpeg/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/core/Exceptions.h"

namespace platform {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : FFd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

std::vector<unsigned char> ReadWholeFile(const std::string& fileName, std::size_t maxSize) {
  // O_NONBLOCK so that a FIFO or device under the name cannot hold the open; it is refused
  // below as not being a regular file.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) throw EFOpenError(fileName);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    throw EFOpenError(fileName);
  if (static_cast<std::uintmax_t>(info.st_size) > maxSize) throw EFileTooLarge(fileName, SizeText(maxSize));

  // One buffer of the size the file has now. Bytes appended while it is read are left out;
  // if it shrinks, the buffer keeps its capacity rather than being copied into a smaller one.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t used = 0;
  while (used < bytes.size()) {
    const ssize_t got = ::read(file.Get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EFOpenError(fileName);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace platform
