// Small JPEG fixtures made with libjpeg's compressor, and helpers to damage or store them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

// Samples of an uncompressed picture: JCS_RGB (3 a pixel), JCS_GRAYSCALE (1) or JCS_CMYK (4).
struct RawImage {
  int width = 0;
  int height = 0;
  J_COLOR_SPACE colorSpace = JCS_RGB;
  int components = 3;
  std::vector<unsigned char> samples;
};

using SampleFunction = std::function<std::array<unsigned char, 4>(int x, int y)>;

// A picture whose pixel (x, y) has the first components of sample(x, y).
RawImage MakeImage(int width, int height, J_COLOR_SPACE colorSpace, const SampleFunction& sample);

struct JpegOptions {
  int quality = 95;
  bool progressive = false;
  // Sampling factors of the first component; the others are 1 × 1.
  int lumaH = 2;
  int lumaV = 2;
  int restartRows = 0;  // a restart marker every that many MCU rows; 0 for none
  bool arithmetic = false;
  // The colour space stored in the file; libjpeg's default for the input when unset.
  std::optional<J_COLOR_SPACE> fileColorSpace;
  // Whether an Adobe marker is written; libjpeg's default for the colour space when unset.
  std::optional<bool> adobeMarker;
  // For one-component pictures: a valid progressive script of exactly this many scans
  // (2 to 127); 0 leaves the script to the other options.
  int scans = 0;
  // Sequential, one scan for each component in turn (a multi-scan file that is not progressive).
  bool separateScans = false;
};

std::vector<unsigned char> EncodeJpeg(const RawImage& image, const JpegOptions& options = {});

// Fills one row of samples (width × components bytes) of row y.
using RowFunction = std::function<void(int y, unsigned char* samples)>;

// Encodes a picture made a row at a time, for pictures too large to hold uncompressed.
std::vector<unsigned char> EncodeJpegRows(int width, int height, J_COLOR_SPACE colorSpace,
                                          const RowFunction& row, const JpegOptions& options = {});

// Row y of an RGB picture that compresses like a camera photograph: gradients, a coarse
// texture and noise of ±16, about 2 bits a pixel at quality 85 (6 MB for 24 Mpx).
void PhotoRow(int width, int height, int y, unsigned char* rgb);

// Offset of marker 0xFF code among the markers up to the first scan (SOI included), or nullopt.
std::optional<std::size_t> FindMarker(std::span<const unsigned char> jpeg, unsigned char code);

// Rewrites the width and height of the frame header (SOF0 to SOF2, or SOF9/SOF10).
void SetFrameSize(std::vector<unsigned char>& jpeg, int width, int height);

void WriteBytes(const std::filesystem::path& path, std::span<const unsigned char> bytes);

}  // namespace testsupport
