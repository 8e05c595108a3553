// The JPEG decoder on its own: header facts, colours, cutting, damaged and hostile files, the
// working memory a decode takes, and cancelling. No Qt here: the Windows build runs these too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <jerror.h>

#include "platform/Exceptions.h"
#include "platform/JpegDecoder.h"
#include "tests/support/JpegCases.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PeakMemory.h"

namespace platform {
namespace {

using testsupport::At;
using testsupport::Block;
using testsupport::Bytes;
using testsupport::ColourBlocksJpeg;
using testsupport::DetailedJpeg;
using testsupport::Distance;
using testsupport::EncodeJpeg;
using testsupport::JpegErrorOf;
using testsupport::JpegOptions;
using testsupport::kColourBlocks;
using testsupport::kProgressive;
using testsupport::LargeProgressive;
using testsupport::MakeImage;
using testsupport::Opt;
using testsupport::RawImage;
using testsupport::Rgb;
using testsupport::Show;

// ---- Header facts and colours -------------------------------------------------------------

struct PictureCase {
  const char* name;
  // The colour space of the samples handed to the encoder. It can differ from the space in the
  // file: RGB samples usually end up as YCbCr, which is why colorSpace is a separate field.
  J_COLOR_SPACE input;
  std::vector<Block> blocks;
  JpegOptions options;
  int colorSpace;  // in the header
  int components;
  bool progressive;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages.
// Without it the parameter would be shown as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Six blocks, as the 3 × 2 layout in Encode needs. Each pairs the sample given to the encoder with
// the RGB colour expected back, so one grey sample 51 must come out as 51, 51, 51.
const std::vector<Block> kGreyBlocks = {{{0}, {0, 0, 0}},       {{51}, {51, 51, 51}},
                                        {{102}, {102, 102, 102}}, {{153}, {153, 153, 153}},
                                        {{204}, {204, 204, 204}}, {{255}, {255, 255, 255}}};

// Plain CMYK: 0 is no ink.
const std::vector<Block> kCmykBlocks = {
    {{0, 0, 0, 0}, {255, 255, 255}},   {{255, 0, 0, 0}, {0, 255, 255}},
    {{0, 255, 0, 0}, {255, 0, 255}},   {{0, 0, 255, 0}, {255, 255, 0}},
    {{0, 0, 0, 255}, {0, 0, 0}},       {{0, 0, 0, 128}, {127, 127, 127}}};

// Adobe's convention: the same colours with every sample inverted (255 is no ink).
std::vector<Block> Inverted(std::vector<Block> blocks) {
  // Changes only the samples of the copy; the expected colours stay. Cyan {255, 0, 0, 0} becomes
  // {0, 255, 255, 255} and must still decode to 0, 255, 255.
  for (auto& b : blocks)
    for (auto& s : b.sample) s = static_cast<unsigned char>(255 - s);
  return blocks;
}

// Default options give two-by-two luma sampling, so a row sets lumaH or lumaV to 1 to get the
// other layouts. The last columns are what the header must report: colour space, component count
// and whether it is progressive.
const PictureCase kPictures[] = {
    {"Baseline420", JCS_RGB, kColourBlocks, {}, JCS_YCbCr, 3, false},
    {"Baseline422", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.lumaV = 1; }), JCS_YCbCr, 3, false},
    {"Baseline440", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.lumaH = 1; }), JCS_YCbCr, 3, false},
    {"Baseline444", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.lumaH = o.lumaV = 1; }), JCS_YCbCr,
     3, false},
    {"Progressive", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.progressive = true; }), JCS_YCbCr, 3,
     true},
    {"Arithmetic", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.arithmetic = true; }), JCS_YCbCr, 3,
     false},
    {"ArithmeticProgressive", JCS_RGB, kColourBlocks,
     Opt([](auto& o) { o.arithmetic = o.progressive = true; }), JCS_YCbCr, 3, true},
    {"BaselineSeparateScans", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.separateScans = true; }),
     JCS_YCbCr, 3, false},
    {"RestartMarkers", JCS_RGB, kColourBlocks, Opt([](auto& o) { o.restartRows = 1; }), JCS_YCbCr,
     3, false},
    {"RgbColourSpace", JCS_RGB, kColourBlocks,
     Opt([](auto& o) { o.fileColorSpace = JCS_RGB, o.lumaH = o.lumaV = 1; }), JCS_RGB, 3, false},
    {"Grayscale", JCS_GRAYSCALE, kGreyBlocks, {}, JCS_GRAYSCALE, 1, false},
    {"GrayscaleProgressive", JCS_GRAYSCALE, kGreyBlocks, Opt([](auto& o) { o.progressive = true; }),
     JCS_GRAYSCALE, 1, true},
    {"CmykPlain", JCS_CMYK, kCmykBlocks,
     Opt([](auto& o) { o.adobeMarker = false, o.lumaH = o.lumaV = 1; }), JCS_CMYK, 4, false},
    {"CmykAdobeInverted", JCS_CMYK, Inverted(kCmykBlocks), Opt([](auto& o) { o.lumaH = o.lumaV = 1; }),
     JCS_CMYK, 4, false},
    {"YcckAdobe", JCS_CMYK, Inverted(kCmykBlocks), Opt([](auto& o) { o.fileColorSpace = JCS_YCCK; }),
     JCS_YCCK, 4, false},
};

class JpegPictureTest : public ::testing::TestWithParam<PictureCase> {
 protected:
  // Lays the six blocks out three across and two down, 16 pixels each. That is the size of a whole
  // MCU at two-by-two sampling, so no chroma sample is averaged over two colours when encoding.
  Bytes Encode() const {
    const auto& blocks = GetParam().blocks;
    // The index runs row by row: the pixel at 40, 20 gives 20 / 16 * 3 + 40 / 16 = 5, the last
    // block.
    const RawImage image = MakeImage(48, 32, GetParam().input, [&](int x, int y) {
      return blocks[static_cast<std::size_t>(y / 16 * 3 + x / 16)].sample;
    });
    return EncodeJpeg(image, GetParam().options);
  }
};

TEST_P(JpegPictureTest, HeaderFacts) {
  const JpegHeader h = ReadJpegHeader(Encode());
  EXPECT_EQ(h.width, 48);
  EXPECT_EQ(h.height, 32);
  EXPECT_EQ(h.colorSpace, GetParam().colorSpace);
  EXPECT_EQ(h.components, GetParam().components);
  EXPECT_EQ(h.progressive, GetParam().progressive);
  // Multi-scan is wider than progressive: a baseline file with one scan per component counts too,
  // and needs its coefficients held in memory just as a progressive one does.
  EXPECT_EQ(h.multiScan, GetParam().progressive || GetParam().options.separateScans);
  for (int c = 0; c < h.components; ++c) {
    const auto s = h.sampling[static_cast<std::size_t>(c)];
    // Only the first component carries the sampling factors from the options; the others, the
    // fourth of a CMYK or YCCK file included, stay at one by one.
    EXPECT_EQ(s.h, c == 0 ? GetParam().options.lumaH : 1) << "component " << c;
    EXPECT_EQ(s.v, c == 0 ? GetParam().options.lumaV : 1) << "component " << c;
  }
}

TEST_P(JpegPictureTest, DecodesToTheBlockColoursInDisplayFormat) {
  // The view is larger than the picture, so nothing is cut and the result keeps the picture's own
  // 48 × 32.
  const DecodedPixels d = DecodeJpeg(Encode(), 500, 340);
  ASSERT_EQ(d.width, 48);
  ASSERT_EQ(d.height, 32);
  ASSERT_EQ(d.pixels.size(), 48u * 32u);
  for (std::uint32_t p : d.pixels) ASSERT_EQ(p >> 24, 0xFFu) << "the fourth byte must be opaque";
  const auto& blocks = GetParam().blocks;
  for (int i = 0; i < 6; ++i) {
    // Reads the centre of the block, away from edges where chroma upsampling blends neighbours.
    // Block 4 is read at x = 4 % 3 * 16 + 8 = 24 and y = 4 / 3 * 16 + 8 = 24.
    const Rgb got = At(d, i % 3 * 16 + 8, i / 3 * 16 + 8);
    // The small tolerance leaves room for the rounding of lossy coding and colour conversion.
    EXPECT_LE(Distance(got, blocks[i].expected), 4)
        << "block " << i << ": got " << Show(got) << ", expected " << Show(blocks[i].expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegPictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cutting to the part that is shown ----------------------------------------------------

struct CutCase {
  const char* name;
  // The view's size as passed to DecodeJpeg. It may exceed the picture, or be zero or negative.
  int maxWidth, maxHeight;
  int width, height;  // of the result
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// All sizes are for a 37 × 29 picture. A view beyond it yields the picture's size, and one that is
// empty in either direction yields 0 × 0: ZeroWidth expects height 0 although 29 rows were
// allowed.
const CutCase kCuts[] = {
    {"SmallerBoth", 10, 7, 10, 7},
    {"OnIMcuBoundary", 16, 16, 16, 16},
    {"SinglePixel", 1, 1, 1, 1},
    {"NarrowFullHeight", 5, 29, 5, 29},
    {"FullWidthFewRows", 37, 3, 37, 3},
    {"Exact", 37, 29, 37, 29},
    {"LargerThanPicture", 500, 340, 37, 29},
    {"ZeroWidth", 0, 29, 0, 0},
    {"NegativeBoth", -1, -1, 0, 0},
};

struct CutSource {
  const char* name;
  J_COLOR_SPACE input;
  JpegOptions options;
};
void PrintTo(const CutSource& c, std::ostream* os) { *os << c.name; }

const CutSource kCutSources[] = {
    {"Ycc420", JCS_RGB, {}},
    {"Ycc422Progressive", JCS_RGB, Opt([](auto& o) { o.lumaV = 1, o.progressive = true; })},
    {"Gray", JCS_GRAYSCALE, {}},
    {"CmykAdobe", JCS_CMYK, {}},
};

// Each cut runs against each source, so a new row in either table adds a whole set of tests.
class JpegCutTest : public ::testing::TestWithParam<std::tuple<CutCase, CutSource>> {};

// The cut part is exactly the top-left of the whole decode (37 × 29: not whole MCUs).
TEST_P(JpegCutTest, KeepsTheTopLeftOfTheWholePicture) {
  const auto& [cut, source] = GetParam();
  // A gradient across and down, so that a shifted cut of the colour picture shows. The factors
  // keep the values within a byte at this size: 36 * 7 = 252, 28 * 8 = 224, and 255 - 108 - 56 =
  // 91 at the far corner.
  const RawImage image = MakeImage(37, 29, source.input, [](int x, int y) {
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 7),
                                        static_cast<unsigned char>(y * 8),
                                        static_cast<unsigned char>(255 - x * 3 - y * 2), 40};
  });
  const Bytes jpeg = EncodeJpeg(image, source.options);
  // The reference is the decoder's own full result, not the source image. Coding losses are then
  // the same on both sides and the comparison below can demand equality, right up to the cut's
  // edge.
  const DecodedPixels whole = DecodeJpeg(jpeg, 37, 29);
  const DecodedPixels part = DecodeJpeg(jpeg, cut.maxWidth, cut.maxHeight);
  ASSERT_EQ(part.width, cut.width);
  ASSERT_EQ(part.height, cut.height);
  // For an empty cut this asks for no pixels at all, and the loops below do not run.
  ASSERT_EQ(part.pixels.size(), static_cast<std::size_t>(cut.width) * cut.height);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x)
      ASSERT_EQ(Distance(At(part, x, y), At(whole, x, y)), 0) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cuts, JpegCutTest,
                         ::testing::Combine(::testing::ValuesIn(kCuts), ::testing::ValuesIn(kCutSources)),
                         [](const auto& info) {
                           // Joins both names into one such as SmallerBoth_Ycc420. GoogleTest
                           // accepts only letters, digits and underscores here, and the names must
                           // be unique.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// ---- Damaged and foreign data -------------------------------------------------------------

// Where the entropy-coded data of the last scan lies: [begin, end).
std::pair<std::size_t, std::size_t> LastScanData(const Bytes& b) {
  std::pair<std::size_t, std::size_t> last{0, 0};
  // 0xDA is the start-of-scan marker. value() throws when there is none, so the callers must pass
  // a file that has a scan.
  std::size_t at = testsupport::FindMarker(b, 0xDA).value();
  while (at + 3 < b.size() && b[at] == 0xFF && b[at + 1] == 0xDA) {
    // The two length bytes are big-endian and count themselves but not the marker, hence the extra
    // 2. With the marker at 600 and length bytes 0x00 0x0C, the data begins at 600 + 2 + 12 = 614.
    const std::size_t begin = at + 2 + (static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3]);
    std::size_t end = begin;
    // The data ends at a marker other than a stuffed zero or a restart marker.
    while (end + 1 < b.size() &&
           !(b[end] == 0xFF && b[end + 1] != 0 && (b[end + 1] < 0xD0 || b[end + 1] > 0xD7)))
      ++end;
    // Each further scan overwrites the range, so the last one remains when the loop meets the end
    // marker, 0xD9.
    last = {begin, end};
    at = end;
    // Skip the tables that may stand between two scans.
    while (at + 3 < b.size() && b[at] == 0xFF && b[at + 1] != 0xDA && b[at + 1] != 0xD9)
      at += 2 + (static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3]);
  }
  return last;
}

struct DamageCase {
  const char* name;
  JpegOptions options;
  // Changes the encoded file in place; it may shorten it.
  std::function<void(Bytes&)> damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Damage in the second half of the last scan, so that the top-left block decodes whole.
void CutInLastScan(Bytes& b) {
  // Keeps two thirds of the scan and drops all that follows, the end marker included. With data
  // from 614 to 914 the file is cut to 814 bytes.
  const auto [begin, end] = LastScanData(b);
  b.resize(begin + (end - begin) * 2 / 3);
}
void Scribble(Bytes& b) {
  const auto [begin, end] = LastScanData(b);
  // XOR with a nonzero value changes every byte it touches. It can also make markers where none
  // were: 0xA5 becomes 0xFF.
  for (std::size_t i = begin + (end - begin) / 2; i < end; i += 3) b[i] ^= 0x5A;
}
void StrayRestartMarker(Bytes& b) {
  const auto [begin, end] = LastScanData(b);
  // Two thirds into the data; the second byte written still lies inside the file, because the
  // marker that ends the scan follows the data.
  const std::size_t at = begin + (end - begin) * 2 / 3;
  // 0xFF 0xD3 is a restart marker, put into a file that was encoded without restart intervals.
  b[at] = 0xFF;
  b[at + 1] = 0xD3;
}

const DamageCase kDamage[] = {
    {"BaselineCut", {}, CutInLastScan},
    {"ProgressiveCut", Opt([](auto& o) { o.progressive = true; }), CutInLastScan},
    {"ArithmeticCut", Opt([](auto& o) { o.arithmetic = true; }), CutInLastScan},
    {"RestartMarkersCut", Opt([](auto& o) { o.restartRows = 1; }), CutInLastScan},
    {"BaselineScribbled", {}, Scribble},
    {"ArithmeticScribbled", Opt([](auto& o) { o.arithmetic = true; }), Scribble},
    {"StrayRestartMarker", {}, StrayRestartMarker},
    {"NoEndMarker", {}, [](Bytes& b) { b.resize(b.size() - 2); }},
};

class JpegDamageTest : public ::testing::TestWithParam<DamageCase> {};

// libjpeg's warnings are ignored: the picture shows as far as it decoded.
TEST_P(JpegDamageTest, DecodesWhatIsThereWithoutError) {
  // A copy of its own, since the damage is done in place.
  Bytes jpeg = ColourBlocksJpeg(GetParam().options);
  GetParam().damage(jpeg);
  // The damage lies in or after the last scan's data, so the header must still read normally.
  ASSERT_NO_THROW(ReadJpegHeader(jpeg));
  DecodedPixels d;
  ASSERT_NO_THROW(d = DecodeJpeg(jpeg, 500, 340));
  ASSERT_EQ(d.width, 48);
  ASSERT_EQ(d.height, 32);
  // Only the size and this first block are checked, with a wider tolerance than for whole files.
  // What the damaged part looks like is left open.
  EXPECT_LE(Distance(At(d, 8, 8), kColourBlocks[0].expected), 12) << Show(At(d, 8, 8));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDamageTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Broken and hostile files -------------------------------------------------------------

class JpegDecoderBadHeader : public ::testing::TestWithParam<testsupport::BadHeaderCase> {};

// Reading the header fails with libjpeg's number, and so does a decode.
TEST_P(JpegDecoderBadHeader, FailsAtTheHeader) {
  const Bytes jpeg = GetParam().make();
  // The header's error number is kept, so that the decode can be held to the very same one below.
  const int code = JpegErrorOf([&] { ReadJpegHeader(jpeg); });
  // A negative code in this table means that the file must fail but the exact number is not laid
  // down; any positive libjpeg number will do.
  if (GetParam().code >= 0)
    EXPECT_EQ(code, GetParam().code);
  else
    EXPECT_GT(code, 0);
  EXPECT_EQ(JpegErrorOf([&] { DecodeJpeg(jpeg, 500, 340); }), code);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecoderBadHeader, ::testing::ValuesIn(testsupport::BadHeaders()),
                         [](const auto& info) { return std::string(info.param.name); });

class JpegDecoderBounds : public ::testing::TestWithParam<testsupport::BoundCase> {};

// Such files have a sound header, and are refused or cut to the view quickly when decoded.
TEST_P(JpegDecoderBounds, DecodesOrFailsQuickly) {
  const Bytes jpeg = GetParam().make();
  ASSERT_NO_THROW(ReadJpegHeader(jpeg));
  // The steady clock is not moved by changes to the system time, so the limit below measures real
  // elapsed time.
  const auto start = std::chrono::steady_clock::now();
  DecodedPixels d;
  // Here a negative code stands for success, unlike in the bad-header table. When the decode
  // throws, d keeps its empty value, so its size is checked only for the successful cases.
  EXPECT_EQ(JpegErrorOf([&] { d = DecodeJpeg(jpeg, 500, 340); }), GetParam().code);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  if (GetParam().code < 0) {
    const JpegHeader h = ReadJpegHeader(jpeg);
    EXPECT_EQ(d.width, std::min(500, h.width));
    EXPECT_EQ(d.height, std::min(340, h.height));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecoderBounds, ::testing::ValuesIn(testsupport::Bounds()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Working memory ------------------------------------------------------------------------

struct MemoryCase {
  const char* name;
  J_COLOR_SPACE input;
  JpegOptions options;
  // Bytes of DCT coefficients that must be held for the whole picture at once. A single-scan file
  // holds none.
  std::size_t coefficients;  // worked out by hand for 1601 × 1201; 0 for a single scan
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// A block is 128 bytes; each component's blocks are counted across and down, then rounded up
// to whole units of its sampling factors.
const MemoryCase kMemoryCases[] = {
    // Y 202 × 152, Cb and Cr 101 × 76: 46,056 blocks.
    {"Progressive420", JCS_RGB, kProgressive, 46056 * 128},
    // Y 202 × 151, Cb and Cr 101 × 151: 61,004 blocks.
    {"Progressive422", JCS_RGB, Opt([](auto& o) { o.progressive = true, o.lumaV = 1; }), 61004 * 128},
    // 3 × 201 × 151: 91,053 blocks.
    {"Progressive444", JCS_RGB, Opt([](auto& o) { o.progressive = true, o.lumaH = o.lumaV = 1; }),
     91053 * 128},
    {"ArithmeticProgressive420", JCS_RGB, Opt([](auto& o) { o.progressive = o.arithmetic = true; }),
     46056 * 128},
    {"GrayscaleProgressive", JCS_GRAYSCALE, Opt([](auto& o) { o.progressive = true, o.lumaH = o.lumaV = 1; }),
     30351 * 128},
    // 4 × 201 × 151: 121,404 blocks.
    {"CmykProgressive", JCS_CMYK, Opt([](auto& o) { o.progressive = true, o.lumaH = o.lumaV = 1; }),
     121404 * 128},
    {"SeparateScans420", JCS_RGB, Opt([](auto& o) { o.separateScans = true; }), 46056 * 128},
    {"Baseline420", JCS_RGB, {}, 0},
    {"BaselineCmyk", JCS_CMYK, Opt([](auto& o) { o.lumaH = o.lumaV = 1; }), 0},
};

struct LibjpegErrors {
  // Must stay the first member: libjpeg knows only this part, and LibjpegErrorExit casts the
  // pointer to it back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. This one jumps back to the setjmp in
// LibjpegStartWithin, which makes the second argument, 1, the value setjmp returns there.
[[noreturn]] void LibjpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<LibjpegErrors*>(cinfo->err)->jump, 1);
}

// Replaces the default handler, which would write libjpeg's messages to stderr.
void Silent(j_common_ptr) {}

// The start of a decode by libjpeg alone, allowed that much working memory by its own count:
// 0 when it got through (its buffers set up, a multi-scan file's scans all read), else its
// message number. Only trivial objects live across the jump.
int LibjpegStartWithin(const Bytes& jpeg, long maxMemory) {
  jpeg_decompress_struct cinfo{};
  LibjpegErrors errors{};
  // jpeg_std_error fills in all the handlers, so the two replacements have to come after it.
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = LibjpegErrorExit;
  errors.pub.output_message = Silent;
  // Set before the first libjpeg call that can fail, so that each such error has somewhere to
  // land. The message number is still readable after the destroy, because errors is a local of
  // this function.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return errors.pub.msg_code;
  }
  jpeg_create_decompress(&cinfo);
  // The memory manager exists only once the decompressor is created, and the limit has to be in
  // place before jpeg_start_decompress allocates the large buffers.
  cinfo.mem->max_memory_to_use = maxMemory;
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg has no conversion from CMYK to BGRX, so such a file is taken as CMYK; the others come
  // out as four bytes per pixel.
  cinfo.out_color_space = cinfo.jpeg_color_space == JCS_CMYK ? JCS_CMYK : JCS_EXT_BGRX;
  // For a multi-scan file this call reads all the scans into the coefficient buffers, so a limit
  // that is too small shows here, before any row is asked for.
  jpeg_start_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

class JpegMemoryTest : public ::testing::TestWithParam<MemoryCase> {
 protected:
  static Bytes Encode() {
    // 1601 and 1201 are each one more than a multiple of 16, so the last unit is partial both ways
    // and a mistake in rounding up changes the block count. The samples simply wrap at 256.
    const RawImage image = MakeImage(1601, 1201, GetParam().input, [](int x, int y) {
      return std::array<unsigned char, 4>{static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                          static_cast<unsigned char>(x + y), static_cast<unsigned char>(x - y)};
    });
    return EncodeJpeg(image, GetParam().options);
  }
};

TEST_P(JpegMemoryTest, EstimateCoversWhatLibjpegCountsAndNoMore) {
  const Bytes jpeg = Encode();
  const JpegHeader header = ReadJpegHeader(jpeg);
  EXPECT_EQ(JpegCoefficientMemory(header), GetParam().coefficients);
  const std::size_t estimate = JpegWorkingMemory(header);
  EXPECT_GE(estimate, GetParam().coefficients);
  // A limit of 1 byte is the tightest that can be set, as 0 would mean no limit.
  if (GetParam().coefficients == 0) {
    // A single scan is decoded a row of blocks at a time: libjpeg needs no allowance at all.
    EXPECT_EQ(LibjpegStartWithin(jpeg, 1), 0);
    EXPECT_LE(estimate, std::size_t{1} << 20) << "rows and tables of a 1601-pixel-wide picture";
  } else {
    // Together the two checks bracket libjpeg's own count: it fits in the estimate but not in
    // fifteen sixteenths of it. An estimate of 6,400,000 bytes would have to pass at 6,400,000 and
    // fail at 6,000,000.
    EXPECT_EQ(LibjpegStartWithin(jpeg, static_cast<long>(estimate)), 0) << "the estimate covers libjpeg's count";
    EXPECT_EQ(LibjpegStartWithin(jpeg, static_cast<long>(estimate / 16 * 15)), JERR_NO_BACKING_STORE)
        << "the estimate is within a sixteenth of libjpeg's count";
  }
}

#ifndef _WIN32
// The whole decode, the decoder's own buffers included, stays within the estimate and the
// result. (The peak of resident memory is read from Linux's /proc.)
TEST_P(JpegMemoryTest, DecodeStaysWithinTheEstimate) {
  // Encoding and reading the header come before the measurement starts, so their memory is not
  // charged to the decode.
  const Bytes jpeg = Encode();
  const std::size_t estimate = JpegWorkingMemory(ReadJpegHeader(jpeg));
  DecodedPixels d;
  std::size_t growth = 0;
  {
    const testsupport::PeakMemory memory;
    d = DecodeJpeg(jpeg, 500, 340);
    // Read while d still holds its pixels, so the growth includes the result, which the limit
    // below therefore adds: 500 * 340 * 4 = 680,000 bytes.
    growth = memory.Growth();
  }
  ASSERT_EQ(d.width, 500);
  const std::size_t result = 500 * 340 * 4;
  // Room for code pages that the first decode of a kind brings in.
  EXPECT_LE(growth, estimate + result + (std::size_t{1} << 20));
}
#endif

INSTANTIATE_TEST_SUITE_P(Kinds, JpegMemoryTest, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule's figures: 64 MiB, and 1024 more bytes for each byte of the file.
TEST(JpegMemoryLimitTest, GrowsWithTheFileAboveAFloor) {
  EXPECT_EQ(JpegMemoryLimit(0), std::size_t{67108864});
  // 39,933 * 1024 = 40,891,392, plus the floor of 67,108,864, gives 108,000,256.
  EXPECT_EQ(JpegMemoryLimit(39933), std::size_t{108000256});
  // 25 MiB of file allow 26,843,545,600 bytes plus the floor. The figure is beyond 32 bits, so
  // this line needs a 64-bit size_t to compile.
  EXPECT_EQ(JpegMemoryLimit(std::size_t{25} << 20), std::size_t{26910654464});
  // Multiplying the largest size by 1024 would wrap to a small limit; the result has to stay at
  // the maximum instead.
  EXPECT_EQ(JpegMemoryLimit(std::numeric_limits<std::size_t>::max()), std::numeric_limits<std::size_t>::max())
      << "saturates";
}

// ---- Cancelling a decode -------------------------------------------------------------------

struct CancelCase {
  const char* name;
  std::function<Bytes()> make;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// The kinds take different ways through a decode: one scan row by row, several scans read before
// any row comes out, and CMYK with its own colour conversion. Each has to notice the flag.
const CancelCase kCancels[] = {
    {"Baseline", [] { return DetailedJpeg(600, 400); }},
    {"Progressive", [] { return DetailedJpeg(600, 400, kProgressive); }},
    {"Cmyk", [] {
       const RawImage image = MakeImage(600, 400, JCS_CMYK, [](int x, int y) {
         return std::array<unsigned char, 4>{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 40, 9};
       });
       return EncodeJpeg(image);
     }},
};

class JpegCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(JpegCancel, ACancelledDecodeStopsWithoutAResult) {
  const Bytes jpeg = GetParam().make();
  // Set before the decode begins, so the outcome does not depend on timing.
  const std::atomic<bool> cancelled{true};
  EXPECT_THROW(DecodeJpeg(jpeg, 500, 340, &cancelled), EDecodeCancelled);
  const std::atomic<bool> running{false};
  // The same file decodes normally with the flag clear, which shows that the exception above came
  // from the flag and not from the data. The width is 600 cut to the view's 500.
  EXPECT_EQ(DecodeJpeg(jpeg, 500, 340, &running).width, 500) << "an unset flag changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegCancel, testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegCancelWhileRunning, AFlagSetFromAnotherThreadStopsTheDecode) {
  // Fetched before the thread starts, so that making the picture does not use up the 5
  // milliseconds. The decode itself must take longer than that, or it would end before the flag is
  // set and the test would fail.
  const Bytes& jpeg = LargeProgressive();
  // Atomic because one thread writes it while the decode reads it. It is passed by address, so it
  // has to outlive both the decode and the thread.
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancelled = true;
  });
  // EXPECT rather than ASSERT matters here: a failed ASSERT would return before the join, and
  // destroying a thread that is still joinable ends the program.
  EXPECT_THROW(DecodeJpeg(jpeg, 500, 340, &cancelled), EDecodeCancelled);
  canceller.join();
}
}  // namespace
}  // namespace platform
