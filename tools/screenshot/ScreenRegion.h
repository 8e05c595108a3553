// Shared by the tools that watch the screen: whether a grabbed region shows anything yet.
#pragma once

#include <QImage>

namespace screen_tools {

// An unpainted region is one colour; a painted one has more than one.
inline bool Varied(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return true;
  return false;
}

}  // namespace screen_tools
