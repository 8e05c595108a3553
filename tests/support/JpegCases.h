// Pictures and broken files that the decoder's tests and the JPEG picture's tests share, and
// helpers that read decoded pixels. No Qt here.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/JpegDecoder.h"
#include "tests/support/JpegFixtures.h"

namespace testsupport {

using Bytes = std::vector<unsigned char>;

struct Rgb {
  int r, g, b;
};

Rgb At(const platform::DecodedPixels& d, int x, int y);
// The largest difference of the three channels.
int Distance(Rgb a, Rgb b);
std::string Show(Rgb c);

// Runs a call and returns the EJPEG number it threw, or -1 when it returned normally.
template <class F>
int JpegErrorOf(F&& call) {
  try {
    call();
  } catch (const platform::EJPEG& e) {
    EXPECT_EQ(e.Message(), "Erreur JPEG #" + std::to_string(e.Code()));
    return e.Code();
  }
  return -1;
}

inline JpegOptions Opt(const std::function<void(JpegOptions&)>& change) {
  JpegOptions o;
  change(o);
  return o;
}

// Inline, as kColourBlocks below.
inline const JpegOptions kProgressive = Opt([](auto& o) { o.progressive = true; });

// A block of flat colour: the samples given to the encoder and the colour that comes back.
struct Block {
  std::array<unsigned char, 4> sample;
  Rgb expected;
};

// Six colours, for six 16 × 16 blocks in a 48 × 32 picture (3 across, 2 down), flat so that
// JPEG keeps them. Inline, so that the tables of the tests that include this are made after it.
inline const std::vector<Block> kColourBlocks = {
    {{220, 40, 40, 0}, {220, 40, 40}}, {{40, 180, 60, 0}, {40, 180, 60}},
    {{30, 60, 200, 0}, {30, 60, 200}}, {{250, 250, 250, 0}, {250, 250, 250}},
    {{15, 15, 15, 0}, {15, 15, 15}},   {{128, 128, 0, 0}, {128, 128, 0}}};
Bytes ColourBlocksJpeg(const JpegOptions& options = {});

// A picture of some detail, w × h, so that its decode takes a while when it is large.
Bytes DetailedJpeg(int width, int height, const JpegOptions& options = {});
// A progressive 3000 × 2000 picture: its decode takes tens of milliseconds or more.
const Bytes& LargeProgressive();

// Files whose header cannot be read.
struct BadHeaderCase {
  const char* name;
  std::function<Bytes()> make;
  int code;  // expected message number, or -1 for whichever libjpeg finds
};
inline void PrintTo(const BadHeaderCase& c, std::ostream* os) { *os << c.name; }
const std::vector<BadHeaderCase>& BadHeaders();

// Files with a sound header that claim too much, or just not too much, to be decoded.
struct BoundCase {
  const char* name;
  std::function<Bytes()> make;
  int code;  // expected message number when decoded, or -1 when it decodes
};
inline void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
const std::vector<BoundCase>& Bounds();

}  // namespace testsupport
