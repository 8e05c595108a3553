// JPEG decoding from memory over libjpeg, with bounds for untrusted input. No Qt here.
//
// Every fatal libjpeg error is thrown as EJPEG carrying libjpeg's message number; warnings
// (damaged or truncated data that libjpeg can get past) are ignored, and libjpeg fills what is
// missing. Bounds, all reported as EJPEG:
// - libjpeg's working memory is capped at kJpegMaxMemory; a multi-scan (progressive) file whose
//   whole-image coefficient buffer does not fit fails with libjpeg's own memory error
//   (JERR_NO_BACKING_STORE);
// - a picture of more than kJpegMaxPixels pixels is refused before decoding, with
//   JERR_IMAGE_TOO_BIG;
// - a file with more than kJpegMaxScans scans is refused while it is read, with
//   JERR_BAD_SCAN_SCRIPT (a compressor-side code, so that it names this refusal alone).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

namespace platform {

inline constexpr long kJpegMaxMemory = 64L << 20;
inline constexpr std::uint64_t kJpegMaxPixels = std::uint64_t{1} << 28;
inline constexpr int kJpegMaxScans = 100;

// The facts of a file's header.
struct JpegHeader {
  int width = 0;
  int height = 0;
  int colorSpace = 0;  // J_COLOR_SPACE of the file (JCS_YCbCr, JCS_GRAYSCALE, JCS_CMYK...)
  int components = 0;
  bool progressive = false;
};

// Decoded pixels, one uint32 per pixel laid out as QImage::Format_RGB32 (0xFFRRGGBB), rows
// packed without padding.
struct DecodedPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Reads the header only. Throws EJPEG on a fatal error (empty input included).
JpegHeader ReadJpegHeader(std::span<const unsigned char> data);

// A decode given up because its cancel flag was set.
class EDecodeCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "decode cancelled"; }
};

// Decodes the top-left part of the picture that fits maxWidth × maxHeight: the result is
// min(maxWidth, width) × min(maxHeight, height) (0 × 0 when either limit is 0 or less; the
// header is still read and checked). Grayscale decodes to grey, CMYK and YCCK to RGB.
// Once *cancel is set (from any thread) the decode stops at libjpeg's next progress report or
// the next batch of rows and throws EDecodeCancelled.
DecodedPixels DecodeJpeg(std::span<const unsigned char> data, int maxWidth, int maxHeight,
                         const std::atomic<bool>* cancel = nullptr);

}  // namespace platform
