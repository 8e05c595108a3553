// A table of canvas drawings that every backend must draw to the same pixels: fills, outlines
// of pens 1 to 4 pixels wide, lines, pictures copied at a scale, and the slider's track, ticks
// and thumb in both orientations. The Linux build draws them through Qt as the reference; the
// Windows build draws them through GDI and compares. Text is left out: fonts differ.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/core/Canvas.h"

namespace shapes {

// One drawing: on a surface of Width × Height pixels of Format, white at first, with a canvas
// that draws on painter.
struct TShapeCase {
  std::string Name;
  int Width = 0;
  int Height = 0;
  platform::TPixelFormat Format = platform::pf32bit;
  std::function<void(platform::TCanvas& canvas, platform::TPaintPeer& painter)> Draw;
};

std::vector<TShapeCase> ShapeCases();

// Pixels of a surface with their own storage.
struct TSurface {
  TSurface(int width, int height, platform::TPixelFormat format);
  std::vector<std::uint32_t> Store;
  platform::TPixels Pixels;
};

// Draws a case on a surface of its own through painter, which the backend makes for the
// surface's pixels, and frees the painter before it returns the surface.
TSurface DrawCase(const TShapeCase& shape,
                  const std::function<std::unique_ptr<platform::TPaintPeer>(platform::TPixels&)>& painter);

// The surface's colours as 0x00RRGGBB, row by row; 5-bit channels widened by repeating their top
// bits.
std::vector<std::uint32_t> Colours(const platform::TPixels& pixels);
// A binary PPM of the colours; whether it was written.
bool WritePpm(const std::string& path, int width, int height, const std::vector<std::uint32_t>& colours);
// Reads a binary PPM; false when the file is missing or not one.
bool ReadPpm(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& colours);

}  // namespace shapes
