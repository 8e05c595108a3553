// JPEG decoding from memory over libjpeg, with bounds for untrusted input. No Qt here.
//
// Every fatal libjpeg error is thrown as EJPEG carrying libjpeg's message number, but for
// libjpeg's running out of memory, which is std::bad_alloc as for any allocation; warnings
// (damaged or truncated data that libjpeg can get past) are ignored, and libjpeg fills what is
// missing. Bounds, all reported as EJPEG:
// - a multi-scan file (progressive, or its components in separate scans) holds the coefficients
//   of the whole picture while it is decoded; when they need more than JpegMemoryLimit allows
//   for the file's size, the file is refused before decoding with libjpeg's memory error
//   (JERR_NO_BACKING_STORE);
// - a picture of more than kJpegMaxPixels pixels is refused before decoding, with
//   JERR_IMAGE_TOO_BIG;
// - a file with more than kJpegMaxScans scans is refused while it is read, with
//   JERR_BAD_SCAN_SCRIPT (a compressor-side code, so that it names this refusal alone).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

namespace platform {

inline constexpr std::uint64_t kJpegMaxPixels = std::uint64_t{1} << 28;
inline constexpr int kJpegMaxScans = 100;
// The most components a file's header may declare (libjpeg's own limit).
inline constexpr int kJpegMaxComponents = 10;

// Sampling factors of one component (1 to 4 each).
struct JpegSampling {
  int h = 0;
  int v = 0;
};

// The facts of a file's header.
struct JpegHeader {
  int width = 0;
  int height = 0;
  int colorSpace = 0;  // J_COLOR_SPACE of the file (JCS_YCbCr, JCS_GRAYSCALE, JCS_CMYK...)
  int components = 0;
  bool progressive = false;
  // Whether the picture comes in several scans (progressive, or components in separate
  // scans): decoding it then holds the coefficients of the whole picture.
  bool multiScan = false;
  // The first `components` entries are the components' sampling factors, in file order.
  std::array<JpegSampling, kJpegMaxComponents> sampling{};
};

// The most working memory that a decode may take for its coefficients, for a file of that
// many bytes. See JpegDecoder.cpp for the reasons behind the figures.
std::size_t JpegMemoryLimit(std::size_t fileSize);

// The bytes of coefficients that a decode of this header holds at once: the whole picture's
// for a multi-scan file, 0 for a single-scan one (it is decoded a row of blocks at a time).
std::size_t JpegCoefficientMemory(const JpegHeader& header);

// An estimate, from above, of the transient memory that one decode of this header takes:
// the coefficients above, libjpeg's row buffers and tables, and the decoder's own row buffer.
// The file's bytes and the decoded result are not included. A decode that is refused (too
// many pixels, or coefficients beyond JpegMemoryLimit) takes next to nothing.
std::size_t JpegWorkingMemory(const JpegHeader& header);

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
