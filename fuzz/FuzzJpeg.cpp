// Fuzz target: any bytes as a frame file, through the decoder and through the JPEG picture as
// the viewer loads and draws it: decoded ahead on a worker, drawn once the event loop is told
// the decode ended. Only the decoder's own errors (EJPEG) may come out; the pictures that
// decode must have the sizes that were asked for. Nothing is kept from one input to the next.
#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/DecoderCheck.h"
#include "platform/core/Exceptions.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/jpeg/JpegDecoder.h"
#include "platform/qt/QtPaint.h"

namespace {

constexpr int kViewWidth = 500;
constexpr int kViewHeight = 340;

[[noreturn]] void Fail(const char* what, int a, int b, int c, int d) {
  std::fprintf(stderr, "fuzz_jpeg: %s (%d, %d, %d, %d)\n", what, a, b, c, d);
  std::abort();
}

// The input as a file: one memory file, rewritten for each input and opened by its name.
const std::string& InputFile(std::span<const unsigned char> bytes) {
  static const int fd = ::memfd_create("fuzz_jpeg_input", 0);
  static const std::string name = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) Fail("memory file", fd, 0, 0, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) Fail("memory file write", static_cast<int>(n), 0, 0, 0);
    done += static_cast<std::size_t>(n);
  }
  return name;
}

void ThroughThePicture(std::span<const unsigned char> bytes) {
  platform::TJPEGImage picture;
  try {
    picture.LoadFromFile(InputFile(bytes));
  } catch (const platform::EJPEG&) {
    if (!picture.Empty()) Fail("a failed load kept a picture", 0, 0, 0, 0);
    return;
  }
  // As the viewer shows a frame: decoded ahead of the view, and drawn once the event loop is
  // told that the decode ended. A decode that never tells is a hang, caught as a timeout.
  platform::DecodeAhead({&picture}, kViewWidth, kViewHeight);
  if (!platform::ReadyToDraw(&picture, kViewWidth, kViewHeight)) {
    bool told = false;
    platform::WhenDecoded(&picture, [&told] { told = true; });
    while (!told) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const platform::JpegHeader header = picture.Header();
  auto copy = picture.Clone();
  QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
  view.fill(0xFF00FF00);
  {
    QPainter painter(&view);
    platform::QtPaintPeer peer(painter);
    try {
      copy->Draw(peer, 0, 0, kViewWidth, kViewHeight);
    } catch (const platform::EJPEG&) {
    }
  }
  try {
    const platform::DecodedPixels* image = picture.DecodedImage(kViewWidth, kViewHeight);
    const int width = std::min(kViewWidth, header.width);
    const int height = std::min(kViewHeight, header.height);
    if (image == nullptr ? width > 0 && height > 0 : image->width != width || image->height != height)
      Fail("picture size", image ? image->width : -1, image ? image->height : -1, width, height);
    if (picture.DecodeCount() != 1) Fail("decodes", picture.DecodeCount(), 0, 0, 0);
  } catch (const platform::EJPEG&) {
    if (picture.DecodeCount() != 1) Fail("decodes after an error", picture.DecodeCount(), 0, 0, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The viewer's event loop, turned at each input as the viewer's runs between its steps.
  static QCoreApplication* app = new QCoreApplication(*argc, *argv);
  (void)app;
  // The first painting on a picture sets up the raster engine: not in the first input's time.
  QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
  QPainter painter(&view);
  painter.fillRect(0, 0, kViewWidth, kViewHeight, Qt::white);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  if (const std::string fault = fuzzcheck::CheckThroughTheDecoder(bytes); !fault.empty()) {
    std::fprintf(stderr, "fuzz_jpeg: %s\n", fault.c_str());
    std::abort();
  }
  ThroughThePicture(bytes);
  QCoreApplication::processEvents();
  return 0;
}
