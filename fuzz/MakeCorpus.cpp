// Seeds for the fuzz targets: small JPEG pictures of every kind the decoder takes, and a few
// slider operation sequences.
//   make_fuzz_corpus JPEG_DIR SLIDER_DIR
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/JpegFixtures.h"

namespace {

using testsupport::EncodeJpeg;
using testsupport::JpegOptions;
using testsupport::MakeImage;

std::array<unsigned char, 4> Pattern(int x, int y) {
  return {static_cast<unsigned char>(x * 9), static_cast<unsigned char>(y * 7),
          static_cast<unsigned char>(255 - x * 3 - y * 4), static_cast<unsigned char>(x * y)};
}

struct Seed {
  const char* name;
  int width, height;
  J_COLOR_SPACE input;
  JpegOptions options;
};

JpegOptions With(void (*change)(JpegOptions&)) {
  JpegOptions o;
  change(o);
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s JPEG_DIR SLIDER_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path jpegDir = argv[1];
  const std::filesystem::path sliderDir = argv[2];

  const Seed seeds[] = {
      {"baseline420", 37, 29, JCS_RGB, {}},
      {"baseline444", 16, 16, JCS_RGB, With([](JpegOptions& o) { o.lumaH = o.lumaV = 1; })},
      {"baseline422", 24, 8, JCS_RGB, With([](JpegOptions& o) { o.lumaV = 1; })},
      {"progressive", 33, 17, JCS_RGB, With([](JpegOptions& o) { o.progressive = true; })},
      {"arithmetic", 20, 20, JCS_RGB, With([](JpegOptions& o) { o.arithmetic = true; })},
      {"arithmeticProgressive", 20, 12, JCS_RGB,
       With([](JpegOptions& o) { o.arithmetic = o.progressive = true; })},
      {"restarts", 40, 40, JCS_RGB, With([](JpegOptions& o) { o.restartRows = 1; })},
      {"grey", 19, 23, JCS_GRAYSCALE, {}},
      {"greyScans40", 16, 16, JCS_GRAYSCALE, With([](JpegOptions& o) { o.scans = 40; })},
      {"greyScans100", 8, 8, JCS_GRAYSCALE, With([](JpegOptions& o) { o.scans = 100; })},
      {"cmykAdobe", 17, 9, JCS_CMYK, {}},
      {"cmykPlain", 9, 9, JCS_CMYK, With([](JpegOptions& o) { o.adobeMarker = false; })},
      {"ycck", 16, 16, JCS_CMYK, With([](JpegOptions& o) { o.fileColorSpace = JCS_YCCK; })},
      {"rgb", 12, 12, JCS_RGB, With([](JpegOptions& o) { o.fileColorSpace = JCS_RGB; })},
      {"onePixel", 1, 1, JCS_RGB, {}},
  };
  for (const Seed& s : seeds) {
    JpegOptions options = s.options;
    options.quality = 75;
    testsupport::WriteBytes(jpegDir / (std::string(s.name) + ".jpg"),
                            EncodeJpeg(MakeImage(s.width, s.height, s.input, Pattern), options));
  }

  // Slider sequences, in the target's operation codes: opcode byte, then its arguments.
  const std::vector<std::vector<unsigned char>> sliders = {
      // Range 6, Position 3, repaint, drag the thumb up and down, release.
      {6, 0, 6, 3, 0, 3, 12, 13, 0, 5, 5, 14, 0x01, 0xC2, 0x01, 0x90, 14, 0x01, 0xC2, 0x02, 0x40,
       15, 0, 5, 5, 0, 12},
      // Horizontal, wide glyph, narrow control, DrawScale.
      {0, 0, 7, 3, 100, 3, 1, 2, 3, 4, 5, 6, 8, 0, 120, 11, 12},
      // A stored definition: 50 × 185 vertical, Scale 20, Position 0, Range 6.
      {10, 0, 50, 0, 185, 1, 0, 20, 1, 0, 0, 0, 0x10, 0, 6, 12},
      // Tiny control, Scale 1, glyph 0 × 0, right-button press and release.
      {8, 0, 3, 9, 0, 4, 1, 1, 7, 0, 12, 13, 2, 0, 0, 15, 2, 0, 0, 0, 12},
  };
  int n = 0;
  for (const auto& seq : sliders)
    testsupport::WriteBytes(sliderDir / ("seq" + std::to_string(n++)), seq);
  return 0;
}
