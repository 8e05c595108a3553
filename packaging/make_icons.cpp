// Renders the window's icon figure as the desktop's icon files: OUTDIR/NxN/apps/zooming.png
// for each size N given, each pixel of the 32 × 32 figure drawn as a square block of pixels,
// its transparent colour left transparent.
// Usage: make_icons OUTDIR SIZE...
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/qt/QtColors.h"
#include "viewer/Pictures.h"

namespace {

QImage IconImage(int size) {
  const platform::TBitmapData icon = viewer::IconPicture();
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = x * icon.Width / size;
      const int sy = y * icon.Height / size;
      const platform::TColor c = icon.Pixels[static_cast<size_t>(sy) * icon.Width + sx];
      image.setPixel(x, y, c == viewer::kIconTransparent ? qRgba(0, 0, 0, 0) : (platform::ToQRgb(c) | 0xFF000000u));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 32 || size % 32 != 0) {
      std::fprintf(stderr, "make_icons: %s is not a multiple of 32\n", argv[i]);
      return 2;
    }
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    if (!QDir().mkpath(dir) || !IconImage(size).save(dir + "/zooming.png", "PNG")) {
      std::fprintf(stderr, "make_icons: cannot write %s/zooming.png\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
