// The shared pictures and broken files.
#include "tests/support/JpegCases.h"

#include <jerror.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// Pixels lie row by row, red in the high byte: at width 48, (2, 1) is index 50. Only the index is
// checked, by at(), so x must stay below the width, or a pixel of the next row is read.
Rgb At(const platform::DecodedPixels& d, int x, int y) {
  const std::uint32_t p = d.pixels.at(static_cast<std::size_t>(y) * d.width + x);
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
          static_cast<int>(p & 0xFF)};
}

int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Show(Rgb c) {
  // Appended piece by piece: GCC 12's optimiser warns falsely (-Wrestrict) on "(" + to_string().
  std::string text = "(";
  text.append(std::to_string(c.r)).append(",").append(std::to_string(c.g)).append(",");
  text.append(std::to_string(c.b)).append(")");
  return text;
}

Bytes ColourBlocksJpeg(const JpegOptions& options) {
  const RawImage image = MakeImage(48, 32, JCS_RGB, [](int x, int y) {
    // Integer division picks the block: (40, 20) gives 1 * 3 + 2 = 5, the last of the six.
    return kColourBlocks[static_cast<std::size_t>(y / 16 * 3 + x / 16)].sample;
  });
  return EncodeJpeg(image, options);
}

Bytes DetailedJpeg(int width, int height, const JpegOptions& options) {
  const RawImage image = MakeImage(width, height, JCS_RGB, [](int x, int y) {
    // The noise depends on the coordinates alone, so each run encodes the same picture. The
    // unsigned products wrap, which is well defined. The sums below are cut to a byte: 250 + 63 =
    // 313 becomes 57, a hard edge that adds detail.
    const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x + (hash & 63)),
                                        static_cast<unsigned char>(y * 3 + (hash >> 8 & 63)),
                                        static_cast<unsigned char>((x ^ y) + (hash >> 16 & 31)), 0};
  });
  return EncodeJpeg(image, options);
}

const Bytes& LargeProgressive() {
  // Encoded once, at the first call; later callers share the same bytes.
  static const Bytes bytes = DetailedJpeg(3000, 2000, kProgressive);
  return bytes;
}

namespace {

// FindMarker gives the offset of the marker's 0xFF byte, so extra 0 drops the marker and 2 keeps
// just its two bytes. A marker that isn't found makes value() throw.
Bytes CutBefore(unsigned char marker, std::size_t extra) {
  Bytes b = ColourBlocksJpeg();
  b.resize(FindMarker(b, marker).value() + extra);
  return b;
}

// Only the frame header changes. The scans still hold 48 × 32 pixels, so a small file claims a
// large picture.
Bytes Resized(const JpegOptions& options, int width, int height) {
  Bytes b = ColourBlocksJpeg(options);
  SetFrameSize(b, width, height);
  return b;
}

Bytes GreyWithScans(int scans) {
  const RawImage image = MakeImage(32, 24, JCS_GRAYSCALE, [](int x, int y) {
    // The largest sample is 31 * 5 + 23 * 3 = 224, so the gradient never wraps.
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 5 + y * 3)};
  });
  return EncodeJpeg(image, Opt([scans](auto& o) { o.scans = scans; }));
}

// The file followed by zeros up to size bytes: libjpeg stops at the end marker.
Bytes PaddedTo(Bytes b, std::size_t size) {
  // A file already longer than size would be cut by the resize, so that fails the test.
  EXPECT_LE(b.size(), size);
  b.resize(size, 0);
  return b;
}

// A 6000 × 6000 4:2:0 picture holds 750 × 750 + 2 × 375 × 375 = 843,750 blocks of 128 bytes,
// 108,000,000 bytes of coefficients. A multi-scan file may hold 64 MiB plus 1024 bytes per file
// byte of them: 108,000,256 for a file of 39,933 bytes, 107,999,232 for one of 39,932.
Bytes Progressive6000Square(std::size_t fileSize) {
  return PaddedTo(Resized(kProgressive, 6000, 6000), fileSize);
}

}  // namespace

// The table holds functions, so a file is built only when a test calls its make. The reference
// stays valid for the whole run.
const std::vector<BadHeaderCase>& BadHeaders() {
  static const std::vector<BadHeaderCase> cases = {
      {"SoiOnly", [] { return CutBefore(0xD8, 2); }, JERR_NO_IMAGE},
      {"InsideQuantTables", [] { return CutBefore(0xDB, 20); }, -1},
      {"BeforeFrameHeader", [] { return CutBefore(0xC0, 0); }, JERR_NO_IMAGE},
      {"BeforeScan", [] { return CutBefore(0xDA, 0); }, JERR_SOF_NO_SOS},
      {"Text", [] { return Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }, JERR_NO_SOI},
      {"PngSignature", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }, JERR_NO_SOI},
      {"SingleByte", [] { return Bytes{0xFF}; }, JERR_NO_SOI},
      {"SixteenBitPrecision",
       [] {
         Bytes b = ColourBlocksJpeg();
         // The precision byte follows the two marker bytes and the two length bytes.
         b.at(FindMarker(b, 0xC0).value() + 4) = 16;
         return b;
       },
       JERR_BAD_PRECISION},
  };
  return cases;
}

// Codes are those of decoding, and the cases come in pairs around a limit where they can: 100
// scans decode, 101 do not. At 8192 × 8192 the 4:2:0 coefficients take (1024 × 1024 + 2 × 512 ×
// 512) × 128 = 201,326,592 bytes, well over 64 MiB plus the allowance for so small a file. The
// baseline file of the same size decodes, as a single sequential scan needs no buffer for the
// coefficients of the whole picture.
const std::vector<BoundCase>& Bounds() {
  static const std::vector<BoundCase> cases = {
      {"Baseline65500Square", [] { return Resized({}, 65500, 65500); }, JERR_IMAGE_TOO_BIG},
      {"Progressive65500Square", [] { return Resized(kProgressive, 65500, 65500); },
       JERR_IMAGE_TOO_BIG},
      {"ProgressiveBeyondMemoryCap", [] { return Resized(kProgressive, 8192, 8192); },
       JERR_NO_BACKING_STORE},
      {"ProgressiveJustWithinTheFileSizeRule", [] { return Progressive6000Square(39933); }, -1},
      {"ProgressiveJustBeyondTheFileSizeRule", [] { return Progressive6000Square(39932); },
       JERR_NO_BACKING_STORE},
      {"SeparateScansBeyondMemoryCap",
       [] { return Resized(Opt([](auto& o) { o.separateScans = true; }), 8192, 8192); },
       JERR_NO_BACKING_STORE},
      {"BaselineWithinPixelCap", [] { return Resized({}, 8192, 8192); }, -1},
      {"BaselineWide", [] { return Resized({}, 65500, 32); }, -1},
      {"HundredScans", [] { return GreyWithScans(100); }, -1},
      {"HundredAndOneScans", [] { return GreyWithScans(101); }, JERR_BAD_SCAN_SCRIPT},
      {"HundredAndTwentySevenScans", [] { return GreyWithScans(127); }, JERR_BAD_SCAN_SCRIPT},
  };
  return cases;
}

}  // namespace testsupport
