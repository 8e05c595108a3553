// JPEG pictures: whole-file load, header at load, one shared decode per file data.
#include "platform/JPEGImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace platform {

// Shared by a picture and its clones.
struct TJPEGImage::TData {
  std::vector<unsigned char> bytes;
  JpegHeader header;
  // The decode, covering decodedWidth × decodedHeight from the top-left, or its error.
  QImage image;
  int decodedWidth = 0;
  int decodedHeight = 0;
  std::optional<int> error;
  int decodeCount = 0;
};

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

// The size limit as the user reads it: "256 Mo".
std::string SizeText(std::size_t bytes) { return std::to_string(bytes >> 20) + " Mo"; }

std::vector<unsigned char> ReadWholeFile(const std::string& fileName) {
  // O_NONBLOCK so that a FIFO or device under the name cannot hold the open; it is refused
  // below as not being a regular file.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) throw EFOpenError(fileName);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    throw EFOpenError(fileName);
  if (static_cast<std::uintmax_t>(info.st_size) > kJpegMaxFileSize)
    throw EFileTooLarge(fileName, SizeText(kJpegMaxFileSize));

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

void FreePixels(void* pixels) { delete static_cast<std::vector<std::uint32_t>*>(pixels); }

// Wraps the decoded buffer without copying it; the image owns the buffer from here on.
QImage WrapPixels(DecodedPixels&& decoded) {
  auto* pixels = new std::vector<std::uint32_t>(std::move(decoded.pixels));
  QImage image(reinterpret_cast<uchar*>(pixels->data()), decoded.width, decoded.height,
               static_cast<qsizetype>(decoded.width) * 4, QImage::Format_RGB32, FreePixels,
               pixels);
  if (image.isNull()) {  // Qt refused the size and does not take the buffer
    delete pixels;
    throw std::bad_alloc();
  }
  return image;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return FData ? FData->header.width : 0; }
int TJPEGImage::Height() const { return FData ? FData->header.height : 0; }
bool TJPEGImage::Empty() const { return FData == nullptr; }

const JpegHeader& TJPEGImage::Header() const {
  static const JpegHeader none;
  return FData ? FData->header : none;
}

std::size_t TJPEGImage::DataSize() const { return FData ? FData->bytes.size() : 0; }
int TJPEGImage::DecodeCount() const { return FData ? FData->decodeCount : 0; }

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto copy = std::make_unique<TJPEGImage>();
  copy->FData = FData;
  return copy;
}

bool TJPEGImage::SameAs(const TGraphic& other) const {
  const auto* jpeg = dynamic_cast<const TJPEGImage*>(&other);
  return jpeg != nullptr && FData != nullptr && jpeg->FData == FData;
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
  auto data = std::make_shared<TData>();
  data->bytes = ReadWholeFile(fileName);
  if (!data->bytes.empty()) data->header = ReadJpegHeader(data->bytes);
  FData = std::move(data);
}

const QImage* TJPEGImage::DecodedImage(int maxWidth, int maxHeight) {
  if (!FData) return nullptr;
  TData& data = *FData;
  if (data.error) throw EJPEG(*data.error);
  if (maxWidth <= 0 || maxHeight <= 0) return nullptr;

  const bool covered = data.decodeCount > 0 &&
                       data.decodedWidth >= std::min(maxWidth, data.header.width) &&
                       data.decodedHeight >= std::min(maxHeight, data.header.height);
  if (!covered) {
    const int wantWidth = std::max(maxWidth, data.decodedWidth);
    const int wantHeight = std::max(maxHeight, data.decodedHeight);
    ++data.decodeCount;
    DecodedPixels decoded;
    try {
      decoded = DecodeJpeg(data.bytes, wantWidth, wantHeight);
    } catch (const EJPEG& e) {
      data.error = e.Code();
      throw;
    }
    const int width = decoded.width;
    const int height = decoded.height;
    data.image = width > 0 && height > 0 ? WrapPixels(std::move(decoded)) : QImage();
    data.decodedWidth = width;
    data.decodedHeight = height;
  }
  return data.image.isNull() ? nullptr : &data.image;
}

void TJPEGImage::Draw(QPainter& painter, int x, int y, int maxWidth, int maxHeight) {
  const QImage* image = DecodedImage(maxWidth, maxHeight);
  if (image == nullptr) return;
  painter.drawImage(x, y, *image, 0, 0, std::min(maxWidth, image->width()),
                    std::min(maxHeight, image->height()));
}

}  // namespace platform
