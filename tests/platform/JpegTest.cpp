// The JPEG decoder and picture: header facts, colours, cutting, damaged and hostile files,
// file errors and the decode shared between clones.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <jerror.h>

#include "platform/DecodeScheduler.h"
#include "platform/Exceptions.h"
#include "platform/JPEGImage.h"
#include "platform/JpegDecoder.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WaitUntil.h"

namespace platform {
namespace {

using testsupport::EncodeJpeg;
using testsupport::JpegOptions;
using testsupport::MakeImage;
using testsupport::RawImage;
using Bytes = std::vector<unsigned char>;

// The channels are int, not bytes, so that the subtractions in Distance can go negative instead of
// wrapping.
struct Rgb {
  int r, g, b;
};

// Reads one pixel from a word that holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to
// 7. The vector's at() throws past the end of the buffer, but x is not held against the width: x =
// width would quietly read the first pixel of the next row. In a picture 48 wide, (8, 8) is index
// 8 * 48 + 8 = 392.
Rgb At(const DecodedPixels& d, int x, int y) {
  const std::uint32_t p = d.pixels.at(static_cast<std::size_t>(y) * d.width + x);
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
          static_cast<int>(p & 0xFF)};
}

// The largest difference in one channel, not a sum, so a tolerance of 4 lets each channel be off
// by 4. (220,40,40) against (217,42,40) gives 3, and 0 means that the three channels are equal.
int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Runs a call and returns the EJPEG number it threw, or -1 when it returned normally.
template <class F>
int JpegErrorOf(F&& call) {
  // Catches EJPEG alone: another kind of exception passes through and fails the test that called.
  // On the way it also checks that the message text carries the same number as Code().
  try {
    call();
  } catch (const EJPEG& e) {
    EXPECT_EQ(e.Message(), "Erreur JPEG #" + std::to_string(e.Code()));
    return e.Code();
  }
  // Tables that compare this result directly use -1 for "must succeed". In the bad header table -1
  // means something else, so that test treats it apart.
  return -1;
}

// A temporary folder that is also the working directory, as the viewer's frames are read.
class InTempDir : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable array
  // and not a string literal. The old working directory is noted before the change, for TearDown
  // to go back to. Files named without a path, such as "3.jpg", then land in this folder, and
  // tests don't meet each other's files.
  void SetUp() override {
    char pattern[] = "/tmp/jpegtest.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    FDir = pattern;
    FOld = std::filesystem::current_path();
    std::filesystem::current_path(FDir);
  }
  void TearDown() override {
    // The process leaves the folder before it is removed; otherwise its working directory would be
    // one that no longer exists, and relative names in later tests would fail.
    std::filesystem::current_path(FOld);
    std::filesystem::remove_all(FDir);
  }

 private:
  std::filesystem::path FDir, FOld;
};

// ---- Header facts and colours -------------------------------------------------------------

// Six 16 × 16 blocks in a 48 × 32 picture (3 across, 2 down), flat so that JPEG keeps them.
struct Block {
  // Samples in the colour space given to the encoder: one value for grey (the others are then
  // zero), three for RGB, four for CMYK. The expected colour is what the decoder must show, so the
  // two differ for CMYK.
  std::array<unsigned char, 4> sample;
  Rgb expected;
};

// One row feeds two tests: the first checks the header facts in the last three fields, the second
// decodes and checks the colours of the blocks. A new kind of file therefore needs both halves
// filled in.
struct PictureCase {
  const char* name;
  J_COLOR_SPACE input;
  std::vector<Block> blocks;
  JpegOptions options;
  int colorSpace;  // in the header
  int components;
  bool progressive;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Listed row by row, so entry 3 is the left block of the lower row. The fourth sample has no
// meaning for RGB input.
const std::vector<Block> kColourBlocks = {
    {{220, 40, 40, 0}, {220, 40, 40}}, {{40, 180, 60, 0}, {40, 180, 60}},
    {{30, 60, 200, 0}, {30, 60, 200}}, {{250, 250, 250, 0}, {250, 250, 250}},
    {{15, 15, 15, 0}, {15, 15, 15}},   {{128, 128, 0, 0}, {128, 128, 0}}};

// Six even steps of 51 from black to white. Grey must come out with three equal channels.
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
  // The parameter is a copy, so the table passed in stays as it is. The expected colours are left
  // alone on purpose: {255,0,0,0} becomes {0,255,255,255} and must still show as (0,255,255),
  // which holds only if the decoder undoes the inversion.
  for (auto& b : blocks)
    for (auto& s : b.sample) s = static_cast<unsigned char>(255 - s);
  return blocks;
}

// Builds options inside a table's initialiser: start from the defaults, apply the change, return
// the result. A row thus states only what differs from the defaults.
JpegOptions Opt(std::function<void(JpegOptions&)> change) {
  JpegOptions o;
  change(o);
  return o;
}

// The rows copy the block lists while the program's globals are being set up, which goes from top
// to bottom within a file. The lists must therefore stay defined above this table. The options,
// the samples and the expected header facts of a row must agree: CmykPlain leaves out the Adobe
// marker and gives plain samples, while the rows that keep the marker give inverted ones.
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
  // Picks the block by whole divisions: pixel (40, 20) gives 20 / 16 * 3 + 40 / 16 = 3 + 2 = 5,
  // the last block. The rows must hold six blocks for this index to stay in range.
  Bytes Encode() const {
    const auto& blocks = GetParam().blocks;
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
  // Progressive files count as multi-scan too, as do baseline files whose components come in
  // separate scans. This fact matters later for memory, since the coefficients of such files are
  // held for the whole picture.
  EXPECT_EQ(h.multiScan, GetParam().progressive || GetParam().options.separateScans);
  // Only the first component may have factors other than 1: the encoder's luma options apply to
  // it, and the rest are expected at 1 × 1, the K of a four-component file included.
  for (int c = 0; c < h.components; ++c) {
    const auto s = h.sampling[static_cast<std::size_t>(c)];
    EXPECT_EQ(s.h, c == 0 ? GetParam().options.lumaH : 1) << "component " << c;
    EXPECT_EQ(s.v, c == 0 ? GetParam().options.lumaV : 1) << "component " << c;
  }
}

// The limits of 500 × 340 exceed the 48 × 32 picture, so nothing is cut and the size checks are
// for the whole of it. They are ASSERTs because the pixel reads below rely on them.
TEST_P(JpegPictureTest, DecodesToTheBlockColoursInDisplayFormat) {
  const DecodedPixels d = DecodeJpeg(Encode(), 500, 340);
  ASSERT_EQ(d.width, 48);
  ASSERT_EQ(d.height, 32);
  ASSERT_EQ(d.pixels.size(), 48u * 32u);
  for (std::uint32_t p : d.pixels) ASSERT_EQ(p >> 24, 0xFFu) << "the fourth byte must be opaque";
  const auto& blocks = GetParam().blocks;
  for (int i = 0; i < 6; ++i) {
    // Looks at the middle of each block: i = 5 gives x = 2 * 16 + 8 = 40 and y = 1 * 16 + 8 = 24.
    // At eight pixels from the edges, the blending of neighbouring colours that comes with
    // enlarging halved chroma does not reach. The tolerance of 4 is for rounding in the colour
    // conversion and quantisation.
    const Rgb got = At(d, i % 3 * 16 + 8, i / 3 * 16 + 8);
    EXPECT_LE(Distance(got, blocks[i].expected), 4)
        << "block " << i << ": got " << Show(got) << ", expected " << Show(blocks[i].expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegPictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cutting to the part that is shown ----------------------------------------------------

struct CutCase {
  const char* name;
  int maxWidth, maxHeight;
  // Each side is the smaller of the limit and the picture's side, but as soon as one limit is zero
  // or negative both sides become 0.
  int width, height;  // of the result
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// Chosen around a 37 × 29 picture. 16 × 16 ends exactly where a unit of a 4:2:0 file ends, 10 × 7
// ends inside one, and 0 × 29 must give 0 × 0 rather than an empty strip 29 high.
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

// Combined with every cut above: 9 cuts and 4 sources make 36 tests.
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

class JpegCutTest : public ::testing::TestWithParam<std::tuple<CutCase, CutSource>> {};

// The cut part is exactly the top-left of the whole decode (37 × 29: not whole MCUs).
TEST_P(JpegCutTest, KeepsTheTopLeftOfTheWholePicture) {
  const auto& [cut, source] = GetParam();
  // A slope in each channel, so that a part taken one pixel off would show. The factors keep the
  // values within a byte at this size: 36 * 7 = 252, 28 * 8 = 224, and 255 - 36 * 3 - 28 * 2 = 91.
  // A larger picture would wrap.
  const RawImage image = MakeImage(37, 29, source.input, [](int x, int y) {
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 7),
                                        static_cast<unsigned char>(y * 8),
                                        static_cast<unsigned char>(255 - x * 3 - y * 2), 40};
  });
  const Bytes jpeg = EncodeJpeg(image, source.options);
  // The reference is the whole decode and not the source image, because JPEG loses detail. With
  // both sides coming from the same file, the comparison can ask for a distance of 0, also at the
  // right and lower edges of the cut, where a decoder that stopped too early would lack the
  // neighbours it needs for enlarging chroma.
  const DecodedPixels whole = DecodeJpeg(jpeg, 37, 29);
  const DecodedPixels part = DecodeJpeg(jpeg, cut.maxWidth, cut.maxHeight);
  ASSERT_EQ(part.width, cut.width);
  ASSERT_EQ(part.height, cut.height);
  // For the 0 × 0 results this demands an empty buffer, and the loops below then do nothing.
  ASSERT_EQ(part.pixels.size(), static_cast<std::size_t>(cut.width) * cut.height);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x)
      ASSERT_EQ(Distance(At(part, x, y), At(whole, x, y)), 0) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cuts, JpegCutTest,
                         ::testing::Combine(::testing::ValuesIn(kCuts), ::testing::ValuesIn(kCutSources)),
                         [](const auto& info) {
                           // Starts from a std::string because two char pointers cannot be added.
                           // The joined name, such as SinglePixel_Gray, stays unique as long as
                           // names are unique within each table.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// ---- Damaged and foreign data -------------------------------------------------------------

Bytes ColourBlocksJpeg(const JpegOptions& options = {}) {
  // The same six-block layout as in the picture tests, with options to choose. The tests of
  // damage, headers and bounds below start from this small sound file and then alter its bytes.
  const RawImage image = MakeImage(48, 32, JCS_RGB, [](int x, int y) {
    return kColourBlocks[static_cast<std::size_t>(y / 16 * 3 + x / 16)].sample;
  });
  return EncodeJpeg(image, options);
}

// Where the entropy-coded data of the last scan lies: [begin, end).
std::pair<std::size_t, std::size_t> LastScanData(const Bytes& b) {
  // Walks the file scan by scan from the first start-of-scan marker (0xDA), and keeps the range of
  // the latest one until no further scan follows. value() throws if the file has no scan at all,
  // which ends the test that asked.
  std::pair<std::size_t, std::size_t> last{0, 0};
  std::size_t at = testsupport::FindMarker(b, 0xDA).value();
  while (at + 3 < b.size() && b[at] == 0xFF && b[at + 1] == 0xDA) {
    // The two length bytes, high byte first, count themselves but not the marker. With the marker
    // at 600 and a length of 12, the data begins at 600 + 2 + 12 = 614.
    const std::size_t begin = at + 2 + (static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3]);
    std::size_t end = begin;
    // The data ends at a marker other than a stuffed zero or a restart marker.
    while (end + 1 < b.size() &&
           !(b[end] == 0xFF && b[end + 1] != 0 && (b[end + 1] < 0xD0 || b[end + 1] > 0xD7)))
      ++end;
    // Overwritten on each round, so the last scan wins. The skip that follows steps over segments
    // by their own lengths and stops at the next scan or at the end marker (0xD9); at the end
    // marker the outer loop ends as well.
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
  // Changes the encoded file in place and may shorten it.
  std::function<void(Bytes&)> damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Damage in the second half of the last scan, so that the top-left block decodes whole.
void CutInLastScan(Bytes& b) {
  // Keeps two thirds of the scan: data from 600 to 900 leaves a file of 800 bytes. The end marker
  // goes with the rest. In a progressive file the earlier scans remain whole.
  const auto [begin, end] = LastScanData(b);
  b.resize(begin + (end - begin) * 2 / 3);
}
void Scribble(Bytes& b) {
  const auto [begin, end] = LastScanData(b);
  // Flips bits in every third byte from the middle on, so the length stays the same. The XOR can
  // also turn a byte of 0xA5 into 0xFF, the first byte of a marker, so the decoder may meet false
  // markers as well as wrong codes.
  for (std::size_t i = begin + (end - begin) / 2; i < end; i += 3) b[i] ^= 0x5A;
}
void StrayRestartMarker(Bytes& b) {
  const auto [begin, end] = LastScanData(b);
  // Overwrites two bytes rather than inserting them: the file keeps its length, but a restart
  // marker (RST3) now stands in the middle of the coded data.
  const std::size_t at = begin + (end - begin) * 2 / 3;
  b[at] = 0xFF;
  b[at + 1] = 0xD3;
}

// Damage stays behind the headers in each row, so the header must still be readable. The last row
// removes only the final two bytes, the end marker, and leaves the picture data complete.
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
  // A sound file is made first and then damaged, so a failure here comes from the damage and not
  // from the encoder. The picture must keep its full 48 × 32 size even where its data is missing.
  // The tolerance of 12 is wider than the 4 for whole files: a block may have to do without
  // refinements that a cut last scan would have brought.
  Bytes jpeg = ColourBlocksJpeg(GetParam().options);
  GetParam().damage(jpeg);
  ASSERT_NO_THROW(ReadJpegHeader(jpeg));
  DecodedPixels d;
  ASSERT_NO_THROW(d = DecodeJpeg(jpeg, 500, 340));
  ASSERT_EQ(d.width, 48);
  ASSERT_EQ(d.height, 32);
  EXPECT_LE(Distance(At(d, 8, 8), kColourBlocks[0].expected), 12) << Show(At(d, 8, 8));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDamageTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadHeaderCase {
  const char* name;
  std::function<Bytes()> make;
  int code;  // expected message number, or -1 for whichever libjpeg finds
};
void PrintTo(const BadHeaderCase& c, std::ostream* os) { *os << c.name; }

// Keeps what stands before the marker, and extra bytes from the marker on. With 0xD8, which opens
// the file at offset 0, and 2 extra bytes, just the start marker is left.
Bytes CutBefore(unsigned char marker, std::size_t extra) {
  Bytes b = ColourBlocksJpeg();
  b.resize(testsupport::FindMarker(b, marker).value() + extra);
  return b;
}

const BadHeaderCase kBadHeaders[] = {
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
       // Counted from the frame marker: two bytes of marker, two of length, then the sample
       // precision at offset 4.
       b.at(testsupport::FindMarker(b, 0xC0).value() + 4) = 16;
       return b;
     },
     JERR_BAD_PRECISION},
};

// InTempDir is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class JpegBadHeaderTest : public InTempDir, public ::testing::WithParamInterface<BadHeaderCase> {};

// A non-empty file whose header cannot be read fails at load, and the picture stays empty.
TEST_P(JpegBadHeaderTest, FailsAtLoad) {
  testsupport::WriteBytes("3.jpg", GetParam().make());
  TJPEGImage picture;
  const int code = JpegErrorOf([&] { picture.LoadFromFile("3.jpg"); });
  // A row with -1 accepts any libjpeg message number, but still asks for an error: JpegErrorOf
  // returns -1 when the load succeeds, and that is not greater than 0.
  if (GetParam().code >= 0)
    EXPECT_EQ(code, GetParam().code);
  else
    EXPECT_GT(code, 0);
  EXPECT_TRUE(picture.Empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegBadHeaderTest, ::testing::ValuesIn(kBadHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bounds for hostile files -------------------------------------------------------------

struct BoundCase {
  const char* name;
  std::function<Bytes()> make;
  int code;  // expected message number when drawn, or -1 when it draws
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

// Rewrites only the size in the frame header. The coded data is still that of the 48 × 32 picture,
// so a file of small size claims up to 65500 × 65500 pixels, which is 4,290,250,000. Where such a
// file is drawn, the data runs out early, and that is no error.
Bytes Resized(JpegOptions options, int width, int height) {
  Bytes b = ColourBlocksJpeg(options);
  testsupport::SetFrameSize(b, width, height);
  return b;
}

// The scans option sets how many scans the encoder writes, so that the rows below can stand on
// both sides of the limit: 100 draws, 101 is refused.
Bytes GreyWithScans(int scans) {
  const RawImage image = MakeImage(32, 24, JCS_GRAYSCALE, [](int x, int y) {
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 5 + y * 3)};
  });
  return EncodeJpeg(image, Opt([scans](auto& o) { o.scans = scans; }));
}

// Has to stay above the memory table further down, whose first row copies it while globals are
// being initialised. The bounds table reads it only inside functions that run later.
const JpegOptions kProgressive = Opt([](auto& o) { o.progressive = true; });

// The file followed by zeros up to size bytes: libjpeg stops at the end marker.
Bytes PaddedTo(Bytes b, std::size_t size) {
  // resize would cut a file that is already longer than size, and the test would then be about a
  // damaged file. ASSERT is not possible here, as it returns without a value.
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

// Each file is built only when its test runs. At 8192 × 8192 and 4:2:0, the multi-scan files need
// 1024 * 1024 + 2 * 512 * 512 = 1,572,864 blocks, or 201,326,592 bytes of coefficients, far above
// what their small size allows. The baseline file of the same dimensions draws, because it need
// not hold its coefficients for the whole picture.
const BoundCase kBounds[] = {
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

class JpegBoundsTest : public InTempDir, public ::testing::WithParamInterface<BoundCase> {};

// Such files load (their header is sound) and are refused or cut quickly when drawn.
TEST_P(JpegBoundsTest, DrawsOrFailsQuickly) {
  testsupport::WriteBytes("5.jpg", GetParam().make());
  TJPEGImage picture;
  ASSERT_NO_THROW(picture.LoadFromFile("5.jpg"));
  QImage view(500, 340, QImage::Format_RGB32);
  QPainter painter(&view);
  // The clock starts after the load, so the five seconds cover the draw alone, whether it succeeds
  // or fails.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(painter, 0, 0, 500, 340); }), GetParam().code);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegBoundsTest, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Working memory ------------------------------------------------------------------------

struct MemoryCase {
  const char* name;
  J_COLOR_SPACE input;
  JpegOptions options;
  // Worked through for 4:2:0: luma is 1601 / 8 = 201 blocks across, rounded up to 202 for a factor
  // of 2, and 151 down, rounded up to 152. Chroma is 801 × 601 samples, so 101 × 76 blocks.
  // Together that is 30,704 + 2 * 7,676 = 46,056.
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

// pub must stay the first member. libjpeg knows only a pointer to it, and the error handler casts
// that pointer back to this struct to find the jump buffer.
struct LibjpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg does not expect this handler to return: after an error its state is not fit to go on.
// The jump leaves the library's frames and lands at the setjmp in LibjpegStartWithin, where the
// message number can still be read.
[[noreturn]] void LibjpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<LibjpegErrors*>(cinfo->err)->jump, 1);
}

// Replaces libjpeg's own printing to standard error.
void Silent(j_common_ptr) {}

// The start of a decode by libjpeg alone, allowed that much working memory by its own count:
// 0 when it got through (its buffers set up, a multi-scan file's scans all read), else its
// message number. Only trivial objects live across the jump.
int LibjpegStartWithin(const Bytes& jpeg, long maxMemory) {
  jpeg_decompress_struct cinfo{};
  LibjpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = LibjpegErrorExit;
  errors.pub.output_message = Silent;
  // Set before the first libjpeg call that can fail, since the handler would otherwise jump
  // through a buffer never filled in. The second return, with 1, comes from the handler; the
  // decompressor is then freed here, as on the normal way out.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return errors.pub.msg_code;
  }
  jpeg_create_decompress(&cinfo);
  // The allowance can be set only after the decompressor is created, because that call makes the
  // memory manager, and it must be set before the start, when libjpeg allocates its large arrays
  // against it.
  cinfo.mem->max_memory_to_use = maxMemory;
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg turns YCbCr and grey into BGRX itself but has no conversion from CMYK to it, so CMYK
  // is left as it is.
  cinfo.out_color_space = cinfo.jpeg_color_space == JCS_CMYK ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

class JpegMemoryTest : public ::testing::TestWithParam<MemoryCase> {
 protected:
  static Bytes Encode() {
    // Both sides are odd, so the block counts are rounded up in each direction and a mistake in
    // the rounding shows in the estimate. The samples wrap at 256, which does no harm: no colour
    // is checked with this picture.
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
  // The estimate is bracketed from both sides. Libjpeg itself must get through with that
  // allowance, and must fail with a sixteenth less, so an estimate that is too generous fails the
  // test just as one that is too small.
  const std::size_t estimate = JpegWorkingMemory(header);
  EXPECT_GE(estimate, GetParam().coefficients);
  if (GetParam().coefficients == 0) {
    // A single scan is decoded a row of blocks at a time: libjpeg needs no allowance at all.
    EXPECT_EQ(LibjpegStartWithin(jpeg, 1), 0);
    EXPECT_LE(estimate, std::size_t{1} << 20) << "rows and tables of a 1601-pixel-wide picture";
  } else {
    EXPECT_EQ(LibjpegStartWithin(jpeg, static_cast<long>(estimate)), 0) << "the estimate covers libjpeg's count";
    // Dividing before multiplying keeps the product below the estimate. The refusal is the message
    // libjpeg gives when its arrays exceed the allowance and it has no temporary storage to move
    // them to.
    EXPECT_EQ(LibjpegStartWithin(jpeg, static_cast<long>(estimate / 16 * 15)), JERR_NO_BACKING_STORE)
        << "the estimate is within a sixteenth of libjpeg's count";
  }
}

// The whole decode, the decoder's own buffers included, stays within the estimate and the
// result.
TEST_P(JpegMemoryTest, DecodeStaysWithinTheEstimate) {
  const Bytes jpeg = Encode();
  // Encoding and reading the header happen before the measurement starts, so their memory is not
  // counted against the decode.
  const std::size_t estimate = JpegWorkingMemory(ReadJpegHeader(jpeg));
  DecodedPixels d;
  std::size_t growth = 0;
  {
    // The growth has to be read while this object lives, while the decoded picture is declared
    // outside so that it survives for the size check.
    const testsupport::PeakMemory memory;
    d = DecodeJpeg(jpeg, 500, 340);
    growth = memory.Growth();
  }
  ASSERT_EQ(d.width, 500);
  // 500 * 340 pixels of four bytes: 680,000 bytes for the cut result, which the estimate of
  // working memory does not include.
  const std::size_t result = 500 * 340 * 4;
  // Room for code pages that the first decode of a kind brings in.
  EXPECT_LE(growth, estimate + result + (std::size_t{1} << 20));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegMemoryTest, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule's figures: 64 MiB, and 1024 more bytes for each byte of the file.
TEST(JpegMemoryLimitTest, GrowsWithTheFileAboveAFloor) {
  // 39,933 * 1024 = 40,891,392, and with the floor of 67,108,864 that makes 108,000,256. For the
  // largest possible size the multiplication would wrap round to a small limit, so the result must
  // stop at the maximum instead.
  EXPECT_EQ(JpegMemoryLimit(0), std::size_t{67108864});
  EXPECT_EQ(JpegMemoryLimit(39933), std::size_t{108000256});
  EXPECT_EQ(JpegMemoryLimit(std::size_t{25} << 20), std::size_t{26910654464});
  EXPECT_EQ(JpegMemoryLimit(std::numeric_limits<std::size_t>::max()), std::numeric_limits<std::size_t>::max())
      << "saturates";
}

// ---- Files --------------------------------------------------------------------------------

struct FileCase {
  const char* name;
  std::function<void()> make;  // makes whatever stands under the name 3.jpg
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Each function runs in the temporary folder, before the load. The fifo has no writer: a plain
// blocking open for reading would wait for one for ever, so this row also shows that the load does
// not hang.
const FileCase kUnopenable[] = {
    {"Missing", [] {}},
    {"Directory", [] { std::filesystem::create_directory("3.jpg"); }},
    {"Fifo", [] { ASSERT_EQ(::mkfifo("3.jpg", 0600), 0); }},
    {"DanglingLink", [] { std::filesystem::create_symlink("gone.jpg", "3.jpg"); }},
};

class JpegFileErrorTest : public InTempDir, public ::testing::WithParamInterface<FileCase> {};

// The message must hold the name just as the caller gave it, not a resolved path. FAIL covers the
// case where the load returns normally, and an exception of another type escapes the catch and
// fails the test too.
TEST_P(JpegFileErrorTest, ThrowsFileOpenErrorWithTheNameAsGiven) {
  GetParam().make();
  TJPEGImage picture;
  try {
    picture.LoadFromFile("3.jpg");
    FAIL() << "loaded";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Impossible d'ouvrir le fichier 3.jpg");
  }
  EXPECT_TRUE(picture.Empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegFileErrorTest, ::testing::ValuesIn(kUnopenable),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The size limit at load --------------------------------------------------------------

constexpr std::uintmax_t kLimit = std::uintmax_t{256} << 20;  // 256 Mo

// Throws what loading the name throws, or returns an empty text when it loads.
std::string LoadError(TJPEGImage& picture, const std::string& name) {
  // Catches the common base class, unlike JpegErrorOf, so that errors about the file itself and
  // libjpeg errors both come back as text to compare.
  try {
    picture.LoadFromFile(name);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

class JpegFileSizeTest : public InTempDir {};

// A valid picture padded with zeros (a sparse file) to the limit loads and shows; one more
// byte and it is refused with its own message, the picture keeping what it held.
TEST_F(JpegFileSizeTest, LoadsUpToTheLimitAndRefusesAByteMore) {
  // resize_file extends the file with zeros after the end marker, so the header and the picture
  // are still those of the small file. The limit is inclusive: 268,435,456 bytes load, 268,435,457
  // do not.
  testsupport::WriteBytes("3.jpg", ColourBlocksJpeg());
  std::filesystem::resize_file("3.jpg", kLimit);
  TJPEGImage picture;
  ASSERT_EQ(LoadError(picture, "3.jpg"), "");
  EXPECT_EQ(picture.DataSize(), kLimit);
  EXPECT_EQ(picture.Width(), 48);
  // The expected colour comes from the same picture without the padding. Index 8 * 48 + 8 is pixel
  // (8, 8), and the mask leaves out the fourth byte, which is not a colour.
  const DecodedPixels shown = DecodeJpeg(ColourBlocksJpeg(), 48, 32);
  const QImage* image = picture.DecodedImage(500, 340);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixel(8, 8) & 0xFFFFFFu, shown.pixels[8 * 48 + 8] & 0xFFFFFFu);

  // The same picture object is used for the refused load, which is what lets the last check show
  // that a failed load leaves the earlier data in place.
  std::filesystem::resize_file("3.jpg", kLimit + 1);
  EXPECT_EQ(LoadError(picture, "3.jpg"), "Le fichier 3.jpg est trop volumineux (plus de 256 Mo)");
  EXPECT_EQ(picture.DataSize(), kLimit) << "the picture keeps what it held";
}

// The refusal reads nothing: a 100 GB sparse file costs no memory.
TEST_F(JpegFileSizeTest, HundredGigabyteFileIsRefusedWithoutReadingIt) {
  testsupport::WriteBytes("7.jpg", ColourBlocksJpeg());
  std::error_code error;
  // The overload with an error code reports a file system that cannot hold the file instead of
  // throwing, so the test can be skipped there.
  std::filesystem::resize_file("7.jpg", std::uintmax_t{100} << 30, error);
  if (error) GTEST_SKIP() << "this file system holds no 100 GB sparse file: " << error.message();
  TJPEGImage picture;
  std::string message;
  std::size_t growth = 0;
  {
    const testsupport::PeakMemory memory;
    message = LoadError(picture, "7.jpg");
    growth = memory.Growth();
  }
  EXPECT_EQ(message, "Le fichier 7.jpg est trop volumineux (plus de 256 Mo)");
  EXPECT_TRUE(picture.Empty());
  // 256 KiB leaves room for the exception and its message but not for a buffer of the size that a
  // permitted file may have.
  EXPECT_LE(growth, std::size_t{256} << 10);
}

// While another thread cuts the file and writes it back again and again, every load gets a
// part of it no larger than the file ever was, and fails only as a cut file does.
TEST_F(JpegFileSizeTest, FileChangingWhileReadIsReadSafely) {
  const Bytes jpeg = ColourBlocksJpeg(Opt([](auto& o) { o.quality = 100; }));
  testsupport::WriteBytes("2.jpg", jpeg);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const int fd = ::open("2.jpg", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    // The cut moves on by 97 bytes and wraps at the file's length, so it passes through headers,
    // tables and coded data. Each round shortens the file and then writes the missing tail back at
    // the same offset, leaving it whole before the next cut. The first round cuts at 0 and empties
    // it.
    for (std::size_t cut = 0; !stop; cut = (cut + 97) % jpeg.size()) {
      if (::ftruncate(fd, static_cast<off_t>(cut)) != 0) break;
      if (::pwrite(fd, jpeg.data() + cut, jpeg.size() - cut, static_cast<off_t>(cut)) < 0) break;
    }
    ::close(fd);
  });
  int loaded = 0;
  // At least 300 loads, and on until one got a whole header: a busy machine can starve the
  // reader while the writer keeps the file cut.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < 300 || (loaded == 0 && std::chrono::steady_clock::now() < deadline); ++i) {
    TJPEGImage picture;
    try {
      // A cut inside the header is an expected failure and goes on to the next try. Another kind
      // of exception is not caught, since a changing file may fail only as a short one does.
      picture.LoadFromFile("2.jpg");
    } catch (const EJPEG&) {
      continue;
    }
    ++loaded;
    EXPECT_LE(picture.DataSize(), jpeg.size());
    // The load may have met the file at length 0, which counts as loaded but has no width.
    if (picture.DataSize() > 0) {
      EXPECT_EQ(picture.Width(), 48);
    }
    QImage view(60, 40, QImage::Format_RGB32);
    QPainter painter(&view);
    // The header can be whole while the file was empty or too short to draw. Either outcome is
    // accepted here: the point is that the draw ends in a picture or in an EJPEG.
    try {
      picture.Draw(painter, 0, 0, 60, 40);
    } catch (const EJPEG&) {
    }
  }
  // The writer loops until this flag is set, so join would not return if the order were turned
  // round.
  stop = true;
  writer.join();
  EXPECT_GT(loaded, 0);
}

class JpegPictureFileTest : public InTempDir {
 protected:
  // A new QImage has undefined contents. The green fill gives every pixel a known value, so the
  // draw test can tell those that were left untouched.
  static QImage View() {
    QImage view(60, 40, QImage::Format_RGB32);
    view.fill(0xFF00FF00);
    return view;
  }
};

TEST_F(JpegPictureFileTest, EmptyFileLoadsAndFailsEachTimeItIsDrawn) {
  testsupport::WriteBytes("4.jpg", Bytes{});
  TJPEGImage picture;
  ASSERT_NO_THROW(picture.LoadFromFile("4.jpg"));
  // Empty() tells whether something was loaded, not whether it has pixels: a file of no bytes
  // counts as loaded, with a size of 0 × 0.
  EXPECT_FALSE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);

  // The clone is made before the first draw, so the error found by drawing the original has to
  // reach it through what the two share. Three draws then fail on a single decode.
  auto copy = picture.Clone();
  QImage view = View();
  QPainter painter(&view);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(painter, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(painter, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(JpegErrorOf([&] { copy->Draw(painter, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(picture.DecodeCount(), 1) << "the error is kept, not decoded again";
}

TEST_F(JpegPictureFileTest, LoadReadsTheHeaderAndDrawShowsThePictureCutAtTheLimits) {
  testsupport::WriteBytes("1.jpg", ColourBlocksJpeg());
  TJPEGImage picture;
  picture.LoadFromFile("1.jpg");
  EXPECT_EQ(picture.Width(), 48);
  EXPECT_EQ(picture.Height(), 32);
  EXPECT_EQ(picture.DecodeCount(), 0) << "loading reads the header only";

  QImage view = View();
  {
    // The painter lives in a block of its own so that it has finished with the image before its
    // pixels are read. The last two arguments of Draw are limits, not a size to scale to: the 48 ×
    // 32 picture is cut to 20 × 18.
    QPainter painter(&view);
    picture.Draw(painter, 5, 3, 20, 18);
  }
  const DecodedPixels expected = DecodeJpeg(ColourBlocksJpeg(), 48, 32);
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      // The part drawn covers x from 5 to 24 and y from 3 to 20. Its corners show the picture's
      // pixels (0, 0) and (19, 17), hence the subtraction below.
      const bool inside = x >= 5 && x < 25 && y >= 3 && y < 21;
      const QRgb got = view.pixel(x, y);
      if (!inside) {
        ASSERT_EQ(got, 0xFF00FF00u) << "drawn outside at " << x << "," << y;
        continue;
      }
      const Rgb want = At(expected, x - 5, y - 3);
      ASSERT_EQ(Distance({qRed(got), qGreen(got), qBlue(got)}, want), 0) << "at " << x << "," << y;
    }
}

// ---- One decode per file data -------------------------------------------------------------

class JpegSharedDecodeTest : public InTempDir {
 protected:
  // The base goes first, because it makes the folder that the file is written to and read from.
  void SetUp() override {
    InTempDir::SetUp();
    const RawImage image = MakeImage(37, 29, JCS_RGB, [](int x, int y) {
      return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 7),
                                          static_cast<unsigned char>(y * 8), 90, 0};
    });
    testsupport::WriteBytes("2.jpg", EncodeJpeg(image));
    FPicture.LoadFromFile("2.jpg");
  }
  TJPEGImage FPicture;
};

TEST_F(JpegSharedDecodeTest, ClonesDrawFromTheOneDecode) {
  auto first = FPicture.Clone();
  auto second = first->Clone();
  QImage view(500, 340, QImage::Format_RGB32);
  QPainter painter(&view);
  first->Draw(painter, 0, 0, 500, 340);
  second->Draw(painter, 0, 0, 500, 340);
  FPicture.Draw(painter, 0, 0, 500, 340);
  EXPECT_EQ(FPicture.DecodeCount(), 1);
  // Comparing the addresses of the pixels, not their values, shows that the clones share one
  // buffer. The cast is to a reference, so a clone of another type would throw rather than give a
  // null pointer.
  auto* a = dynamic_cast<TJPEGImage&>(*first).DecodedImage(500, 340);
  auto* b = dynamic_cast<TJPEGImage&>(*second).DecodedImage(500, 340);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->constBits(), b->constBits());
  EXPECT_EQ(a->format(), QImage::Format_RGB32);
  EXPECT_EQ(a->size(), QSize(37, 29));
}

TEST_F(JpegSharedDecodeTest, OnlyClonesShowTheSamePicture) {
  auto copy = FPicture.Clone();
  EXPECT_TRUE(copy->SameAs(FPicture));
  EXPECT_TRUE(FPicture.SameAs(*copy->Clone()));

  // SameAs goes by the shared data and not by the contents: the same file loaded twice gives two
  // different pictures, and two pictures with nothing loaded do not match either.
  TJPEGImage reloaded;
  reloaded.LoadFromFile("2.jpg");
  EXPECT_FALSE(reloaded.SameAs(FPicture)) << "a new load has data of its own";
  TJPEGImage unloaded;
  EXPECT_FALSE(unloaded.SameAs(TJPEGImage()));
}

TEST_F(JpegSharedDecodeTest, DecodesAgainOnlyWhenMoreIsNeeded) {
  // The steps build on one another. 10 × 7 is the first decode and 8 × 5 fits within it. 20 × 3
  // needs more width, so the second decode takes the larger of each side, 20 × 7. The third covers
  // the whole 37 × 29, after which no request can need more.
  const QImage* small = FPicture.DecodedImage(10, 7);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->size(), QSize(10, 7));
  EXPECT_EQ(FPicture.DecodeCount(), 1);

  FPicture.DecodedImage(8, 5);
  EXPECT_EQ(FPicture.DecodeCount(), 1);

  // Wider only: the new decode keeps the height already decoded.
  EXPECT_EQ(FPicture.DecodedImage(20, 3)->size(), QSize(20, 7));
  EXPECT_EQ(FPicture.DecodeCount(), 2);

  EXPECT_EQ(FPicture.DecodedImage(500, 340)->size(), QSize(37, 29));
  EXPECT_EQ(FPicture.DecodeCount(), 3);
  FPicture.DecodedImage(500, 340);
  FPicture.DecodedImage(37, 29);
  EXPECT_EQ(FPicture.DecodeCount(), 3) << "the whole picture is already decoded";
}

TEST_F(JpegSharedDecodeTest, ImageHandedOutOutlivesALargerDecode) {
  // Copies the QImage rather than keeping the pointer. The copy shares the pixels and holds them
  // alive when the picture replaces its own image with the larger decode.
  const QImage kept = *FPicture.DecodedImage(10, 7);
  const QRgb corner = kept.pixel(9, 6);
  FPicture.DecodedImage(37, 29);
  EXPECT_EQ(kept.pixel(9, 6), corner);
  EXPECT_EQ(kept.size(), QSize(10, 7));
}

// ---- Decoding ahead of the view ------------------------------------------------------------

// A picture of some detail, w × h, so that its decode takes a while when it is large.
Bytes DetailedJpeg(int width, int height, const JpegOptions& options = {}) {
  const RawImage image = MakeImage(width, height, JCS_RGB, [](int x, int y) {
    // Mixes the coordinates into noise that differs from pixel to pixel but is the same on each
    // run. Noise leaves many non-zero coefficients, which is what makes the decode slow. Unsigned
    // arithmetic is used because these products overflow, and for signed numbers that would be
    // undefined.
    const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x + (hash & 63)),
                                        static_cast<unsigned char>(y * 3 + (hash >> 8 & 63)),
                                        static_cast<unsigned char>((x ^ y) + (hash >> 16 & 31)), 0};
  });
  return EncodeJpeg(image, options);
}

// A progressive 3000 × 2000 picture: its decode takes tens of milliseconds or more.
const Bytes& LargeProgressive() {
  // Encoded at the first call and then kept, as making a picture of this size is slow and several
  // tests use it.
  static const Bytes bytes = DetailedJpeg(3000, 2000, Opt([](auto& o) { o.progressive = true; }));
  return bytes;
}

// Pictures decode on a scheduler of the test's own, installed as the default meanwhile.
class JpegAheadTest : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    FPrevious = TDecodeScheduler::Install(&FScheduler);
  }
  void TearDown() override {
    // The earlier scheduler goes back before the fixture's members are destroyed; otherwise the
    // default would point to a scheduler that no longer exists.
    TDecodeScheduler::Install(FPrevious);
    InTempDir::TearDown();
  }
  // Waits for the picture's decode on its way, if any, without drawing.
  void Settle(const TJPEGImage& picture) {
    // PendingDecode gives null when no decode is on its way, and then there is nothing to wait
    // for. Waiting on the ticket leaves the picture itself alone, so a test can look at what the
    // decode ahead did before a draw takes part.
    if (TDecodeScheduler::TTicket* t = picture.PendingDecode()) FScheduler.Wait(*t);
  }

  TDecodeScheduler FScheduler{2};
  TDecodeScheduler* FPrevious = nullptr;
};

struct AheadCase {
  const char* name;
  int width, height;           // of the picture
  int aheadWidth, aheadHeight;  // the part decoded ahead, 0 × 0 for none
  int drawWidth, drawHeight;    // then drawn
  QSize shown;                  // the part shown
  bool fileKept;                // whether the file's bytes are still held then
};
void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }

// In the first row 50 × 30 is decoded ahead and 500 × 340 is then asked for, yet 50 × 30 is shown,
// since the bytes needed for more are gone. In the second the draw asks for less and still gets
// the whole 50 × 30 image. The fourth keeps the file because a larger draw may follow.
const AheadCase kAhead[] = {
    // The part decoded ahead is all a draw may ask for: the bytes go, a larger draw is cut.
    {"PartOfALargerPicture", 120, 80, 50, 30, 500, 340, {50, 30}, false},
    {"DrawnSmallerThanAhead", 120, 80, 50, 30, 20, 10, {50, 30}, false},
    {"AheadLargerThanThePicture", 48, 32, 500, 340, 500, 340, {48, 32}, false},
    // Without a promise, the bytes stay until the whole picture is decoded.
    {"PartDrawnWithoutAhead", 120, 80, 0, 0, 50, 30, {50, 30}, true},
    {"WholeDrawnWithoutAhead", 120, 80, 0, 0, 500, 340, {120, 80}, false},
};

class JpegAhead : public JpegAheadTest, public testing::WithParamInterface<AheadCase> {};

TEST_P(JpegAhead, ShowsTheTopLeftAndFreesTheFileOnceNothingCanNeedIt) {
  const AheadCase& c = GetParam();
  const Bytes jpeg = DetailedJpeg(c.width, c.height);
  testsupport::WriteBytes("1.jpg", jpeg);
  TJPEGImage picture;
  picture.LoadFromFile("1.jpg");
  // The clone is made before the decode is asked for, and the picture is drawn through it. The
  // count and the held bytes are then read from the original, which shows that both belong to the
  // shared data.
  auto clone = picture.Clone();
  EXPECT_TRUE(picture.HoldsFileData());
  if (c.aheadWidth > 0) {
    picture.DecodeAhead(c.aheadWidth, c.aheadHeight);
    Settle(picture);
  }
  const QImage* image = dynamic_cast<TJPEGImage&>(*clone).DecodedImage(c.drawWidth, c.drawHeight);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), c.shown);
  EXPECT_EQ(picture.DecodeCount(), 1);
  EXPECT_EQ(picture.HoldsFileData(), c.fileKept);
  EXPECT_EQ(clone->SameAs(picture), true);
  EXPECT_EQ(picture.DataSize(), jpeg.size()) << "the file's size outlives its bytes";

  // Checked against a direct decode of the whole file, pixel by pixel, so a part decoded ahead
  // must equal the same part of the full picture.
  const DecodedPixels whole = DecodeJpeg(jpeg, c.width, c.height);
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < image->width(); ++x) {
      const QRgb got = image->pixel(x, y);
      ASSERT_EQ(Distance({qRed(got), qGreen(got), qBlue(got)}, At(whole, x, y)), 0) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegAhead, testing::ValuesIn(kAhead),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JpegAheadTest, AnErrorFoundAheadIsThrownOnlyByTheDraw) {
  testsupport::WriteBytes("4.jpg", Bytes{});
  TJPEGImage picture;
  picture.LoadFromFile("4.jpg");
  // DecodeAhead must keep quiet about a file that cannot be decoded, both before and after the
  // error is known. The error stays with the picture and comes out at each draw, still from the
  // single decode.
  ASSERT_NO_THROW(picture.DecodeAhead(500, 340));
  Settle(picture);
  ASSERT_NO_THROW(picture.DecodeAhead(500, 340)) << "nor when asked again";
  EXPECT_FALSE(picture.HoldsFileData());
  QImage view(60, 40, QImage::Format_RGB32);
  QPainter painter(&view);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(painter, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(painter, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(picture.DecodeCount(), 1);
}

TEST_F(JpegAheadTest, ADrawWaitsForTheDecodeOnItsWay) {
  testsupport::WriteBytes("2.jpg", LargeProgressive());
  TJPEGImage picture;
  picture.LoadFromFile("2.jpg");
  picture.DecodeAhead(500, 340);
  // Relies on the large picture: its decode must still be on its way when this line is reached.
  ASSERT_NE(picture.PendingDecode(), nullptr);
  const QImage* image = picture.DecodedImage(500, 340);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(500, 340));
  EXPECT_EQ(picture.DecodeCount(), 1) << "the draw took the decode ahead, not one of its own";
  EXPECT_EQ(picture.PendingDecode(), nullptr);
  const DecodedPixels direct = DecodeJpeg(LargeProgressive(), 500, 340);
  // A sample of every seventh pixel each way, 72 * 49 = 3,528 points, in place of all 170,000.
  for (int y = 0; y < 340; y += 7)
    for (int x = 0; x < 500; x += 7) {
      const QRgb got = image->pixel(x, y);
      ASSERT_EQ(Distance({qRed(got), qGreen(got), qBlue(got)}, At(direct, x, y)), 0) << "at " << x << "," << y;
    }
}

// What goes first of a picture and its clone, while the decode they share runs.
struct GoingCase {
  const char* name;
  bool cloneStays;  // the clone outlives the picture
};
void PrintTo(const GoingCase& c, std::ostream* os) { *os << c.name; }

class JpegGoing : public JpegAheadTest, public testing::WithParamInterface<GoingCase> {};

TEST_P(JpegGoing, NoDecodeRunsOnForPicturesThatAreGone) {
  testsupport::WriteBytes("2.jpg", LargeProgressive());
  auto picture = std::make_unique<TJPEGImage>();
  picture->LoadFromFile("2.jpg");
  std::unique_ptr<TGraphic> clone = picture->Clone();
  picture->DecodeAhead(500, 340);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return FScheduler.Load().inFlight > 0; })) << "the decode never started";
  picture.reset();
  if (GetParam().cloneStays) {
    // The clone still needs the decode: it runs on and the clone shows it.
    const QImage* image = dynamic_cast<TJPEGImage&>(*clone).DecodedImage(500, 340);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(500, 340));
    EXPECT_EQ(dynamic_cast<TJPEGImage&>(*clone).DecodeCount(), 1);
  }
  clone.reset();
  EXPECT_EQ(FScheduler.Load().queued, 0u);
  // A decode still running is cancelled, and ends on its own without the picture waiting.
  (void)testsupport::WaitUntil([&] { return FScheduler.Load().inFlight == 0; }, std::chrono::seconds(5));
  EXPECT_EQ(FScheduler.Load().inFlight, 0u) << "a decode still runs for pictures that are gone";
}

INSTANTIATE_TEST_SUITE_P(Orders, JpegGoing,
                         testing::Values(GoingCase{"PictureThenClone", true}, GoingCase{"BothAtOnce", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cancelling a decode -------------------------------------------------------------------

struct CancelCase {
  const char* name;
  std::function<Bytes()> make;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// The three kinds take different ways through a decode: baseline row by row, progressive with its
// scans read first, and CMYK with its own colour conversion. Each has to look at the flag.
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
  // Set before the call, so the outcome does not hang on timing: the decode must throw and not
  // return a finished picture.
  const std::atomic<bool> cancelled{true};
  EXPECT_THROW(DecodeJpeg(jpeg, 500, 340, &cancelled), EDecodeCancelled);
  const std::atomic<bool> running{false};
  EXPECT_EQ(DecodeJpeg(jpeg, 500, 340, &running).width, 500) << "an unset flag changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegCancel, testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegCancelWhileRunning, AFlagSetFromAnotherThreadStopsTheDecode) {
  // Fetched before the thread starts. Encoding the picture at first use takes time, and within the
  // thread's 5 ms it would let the flag be set before the decode began.
  const Bytes& jpeg = LargeProgressive();
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    // A fixed time: the decode tells nothing of its progress to wait for; 5 ms is well inside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancelled = true;
  });
  EXPECT_THROW(DecodeJpeg(jpeg, 500, 340, &cancelled), EDecodeCancelled);
  canceller.join();
}

}  // namespace
}  // namespace platform
