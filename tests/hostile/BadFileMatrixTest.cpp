// Bad frame files, one table: each row writes one damaged, foreign or unusual file as frame 3
// (the seven others valid), starts the viewer in that folder as the program does, steps to
// frame 3 and draws the view. A row gives the right picture, the picture as far as it decoded
// (the decoder's warnings are ignored), or the error text at the moment it belongs to: at
// start, or when the frame is drawn. Every row also stays within 64 MiB of memory and 100 ms
// of a normal frame's start and draw, measured in the same run; large pictures, shown as djpeg
// decodes them, within what libjpeg needs for them beside the file and the part shown, and
// within three times djpeg's decode. The large pictures and the memory are measured on Linux
// alone: djpeg is the Linux machine's, and Wine's memory counters are not Windows' own.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#define ZOOMING_MEASURES_MEMORY 1
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <jerror.h>

#include "platform/core/Application.h"
#include "platform/core/SystemColors.h"
#include "platform/jpeg/JPEGImage.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Toolkit.h"
#include "viewer/Unit1.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;
using testsupport::EncodeJpeg;
using testsupport::JpegOptions;
using testsupport::MakeImage;
using testing_support::ui::PixelOf;
using testing_support::ui::Shot;
// A picture's width and height.
using Size = std::pair<int, int>;

#if defined(ZOOMING_UNDER_ASAN) || defined(ZOOMING_UNDER_TSAN)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif
constexpr auto kTimeMargin = std::chrono::milliseconds(100) * kSlowdown;
constexpr std::size_t kMemoryBound = std::size_t{64} << 20;
constexpr int kViewWidth = 500;
constexpr int kViewHeight = 340;

// ---- The frame and what is made of it ------------------------------------------------------

struct Rgb {
  int r, g, b;
};

// The valid frame: 4 × 3 flat blocks of these colours, far from the window's background.
constexpr std::array<Rgb, 12> kBlocks = {{{200, 30, 30},
                                          {30, 160, 60},
                                          {40, 60, 200},
                                          {230, 200, 40},
                                          {20, 20, 20},
                                          {128, 0, 128},
                                          {0, 128, 128},
                                          {250, 130, 0},
                                          {90, 90, 90},
                                          {170, 210, 250},
                                          {100, 50, 0},
                                          {160, 250, 160}}};

int Grey(Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000; }

enum class Ink { Rgb, Grey, CmykPlain, CmykInverted };

// A picture of the frame's blocks at any size, as the expected colours and as a file.
struct Frame {
  int width = 64;
  int height = 48;
  Ink ink = Ink::Rgb;

  int BlockAt(int x, int y) const { return y * 3 / height * 4 + x * 4 / width; }
  Rgb Expected(int block) const {
    const Rgb c = kBlocks[static_cast<std::size_t>(block)];
    if (ink == Ink::Grey) return {Grey(c), Grey(c), Grey(c)};
    return c;
  }
  Bytes Encode(JpegOptions options = {}) const {
    const J_COLOR_SPACE space =
        ink == Ink::Grey ? JCS_GRAYSCALE : ink == Ink::Rgb ? JCS_RGB : JCS_CMYK;
    const auto image = MakeImage(width, height, space, [this](int x, int y) {
      const Rgb c = kBlocks[static_cast<std::size_t>(BlockAt(x, y))];
      const auto u = [](int v) { return static_cast<unsigned char>(v); };
      switch (ink) {
        case Ink::Grey:
          return std::array<unsigned char, 4>{u(Grey(c)), 0, 0, 0};
        case Ink::CmykPlain:  // 0 is no ink
          return std::array<unsigned char, 4>{u(255 - c.r), u(255 - c.g), u(255 - c.b), 0};
        case Ink::CmykInverted:  // Adobe's way: 255 is no ink
          return std::array<unsigned char, 4>{u(c.r), u(c.g), u(c.b), 255};
        case Ink::Rgb:
          break;
      }
      return std::array<unsigned char, 4>{u(c.r), u(c.g), u(c.b), 0};
    });
    return EncodeJpeg(image, options);
  }
};

JpegOptions Opt(const std::function<void(JpegOptions&)>& change) {
  JpegOptions o;
  change(o);
  return o;
}

Bytes Good() { return Frame{}.Encode(); }

std::size_t Marker(const Bytes& b, unsigned char code) {
  const auto at = testsupport::FindMarker(b, code);
  EXPECT_TRUE(at.has_value()) << "no marker " << static_cast<int>(code);
  return at.value_or(0);
}

// The entropy-coded data of the first scan runs from the end of its header on.
std::size_t FirstScanData(const Bytes& b) {
  const std::size_t sos = Marker(b, 0xDA);
  return sos + 2 + (static_cast<std::size_t>(b[sos + 2]) << 8 | b[sos + 3]);
}

Bytes CutInsideFrameHeader() {
  Bytes b = Good();
  b.resize(Marker(b, 0xC0) + 6);  // after the precision and half the height
  return b;
}

Bytes CutInsideData() {
  Bytes b = Good();
  const std::size_t data = FirstScanData(b);
  b.resize(data + (b.size() - data) / 2);
  return b;
}

Bytes Garbage() {
  Bytes b(4096);
  std::uint32_t state = 12345;
  for (auto& c : b) {
    state = state * 1103515245u + 12345u;
    c = static_cast<unsigned char>(state >> 16);
  }
  b[0] = 0x00;  // whatever follows, not a JPEG start
  return b;
}

std::uint32_t Crc32(const Bytes& b, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < b.size(); ++i) {
    crc ^= b[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}

// A whole 1 × 1 PNG picture (red), as a file renamed to .jpg would hold it.
Bytes Png() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto chunk = [&png](const char* type, const Bytes& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Bytes crcOver(png.begin() + static_cast<std::ptrdiff_t>(from), png.end());
    PutBig32(png, Crc32(crcOver, 0));
  };
  chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
  const Bytes row = {0, 255, 0, 0};  // filter byte, then R G B
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : row) a = (a + c) % 65521, b = (b + a) % 65521;
  Bytes zlib = {0x78, 0x01, 0x01, 4, 0, 0xFB, 0xFF};  // one stored deflate block of 4 bytes
  zlib.insert(zlib.end(), row.begin(), row.end());
  PutBig32(zlib, b << 16 | a);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return png;
}

// This libjpeg decodes 8-bit samples only: a 12-bit file is the frame with that precision.
Bytes TwelveBit() {
  Bytes b = Good();
  b.at(Marker(b, 0xC0) + 4) = 12;
  return b;
}

Bytes WithExif() {
  Bytes b = Good();
  const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // an empty first IFD
  Bytes app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  app1[2] = static_cast<unsigned char>((app1.size() - 2) >> 8);
  app1[3] = static_cast<unsigned char>(app1.size() - 2);
  b.insert(b.begin() + 2, app1.begin(), app1.end());
  return b;
}

Bytes Huge() {
  Bytes b = Good();
  testsupport::SetFrameSize(b, 65500, 65500);
  return b;
}

// A progressive frame whose last scan comes again and again: 3000 more scans before the end.
Bytes ThousandsOfScans() {
  Bytes b = Frame{}.Encode(Opt([](auto& o) { o.progressive = true; }));
  std::size_t last = 0;
  for (std::size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xDA) last = i;
  const std::size_t end = b.size() - 2;  // the end marker
  const Bytes scan(b.begin() + static_cast<std::ptrdiff_t>(last), b.begin() + static_cast<std::ptrdiff_t>(end));
  Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(end));
  for (int i = 0; i < 3000; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

std::string OpenError() { return "Impossible d'ouvrir le fichier 3.jpg."; }
std::string JpegError(int code) { return "Erreur JPEG #" + std::to_string(code) + "."; }

// ---- Large pictures -------------------------------------------------------------------------
#if defined(ZOOMING_MEASURES_MEMORY)

// A progressive 4:2:0 picture at quality 85 whose view is checked against djpeg's decode of
// the same file. Each is made once per run.
struct Large {
  Bytes file;
  Shot reference;               // djpeg's decode of the top-left 500 × 340, or empty
  Clock::duration djpegTime{};  // what djpeg took for that decode, all its scans read
  std::size_t coefficients;     // bytes of the whole picture's coefficients, 128 a block
};

// djpeg's decode of the file's top-left 500 × 340, cut from a wider decode so that its right
// column is inside the picture, as in the view.
Shot DjpegTopLeft(const Bytes& file, Clock::duration& took) {
  const testsupport::TempFolder dir;
  const std::string path = (dir.Path() / "large.jpg").string();
  testsupport::WriteBytes(path, file);
  const std::string command = "djpeg -crop " + std::to_string(kViewWidth + 32) + "x" +
                              std::to_string(kViewHeight) + "+0+0 '" + path + "'";
  const auto t0 = Clock::now();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  Bytes ppm;
  unsigned char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) ppm.insert(ppm.end(), chunk, chunk + got);
  const int status = ::pclose(pipe);
  took = Clock::now() - t0;
  const std::size_t size = ppm.size();
  ppm.push_back(0);  // ends the header's text whatever came
  int width = 0, height = 0, max = 0, header = 0;
  if (status != 0 ||
      std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &width, &height, &max, &header) != 3 ||
      max != 255 || width < kViewWidth || height < kViewHeight)
    return {};
  const unsigned char* rgb = ppm.data() + header + 1;  // one white space after the maximum
  if (size < static_cast<std::size_t>(header + 1) + std::size_t{3} * width * height) return {};
  Shot image{kViewWidth, kViewHeight, {}};
  for (int y = 0; y < kViewHeight; ++y)
    for (int x = 0; x < kViewWidth; ++x) {
      const unsigned char* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
      image.Pixels.push_back(platform::RGBColor(p[0], p[1], p[2]));
    }
  return image;
}

Large MakeLarge(int width, int height, const testsupport::RowFunction& row, std::size_t coefficients) {
  Large large;
  large.file = testsupport::EncodeJpegRows(width, height, JCS_RGB, row, Opt([](auto& o) {
                                             o.quality = 85;
                                             o.progressive = true;
                                           }));
  large.reference = DjpegTopLeft(large.file, large.djpegTime);
  large.coefficients = coefficients;
  return large;
}

// 6000 × 4000: Y 750 × 500 blocks, Cb and Cr 375 × 250: 562,500 blocks.
const Large& Photo24Mpx() {
  static const Large large =
      MakeLarge(6000, 4000, [](int y, unsigned char* row) { testsupport::PhotoRow(6000, 4000, y, row); }, 562500 * 128);
  return large;
}

// 12000 × 8000: Y 1500 × 1000 blocks, Cb and Cr 750 × 500: 2,250,000 blocks.
const Large& Photo100Mpx() {
  static const Large large =
      MakeLarge(12000, 8000, [](int y, unsigned char* row) { testsupport::PhotoRow(12000, 8000, y, row); }, 2250000 * 128);
  return large;
}

// 8000 × 8000 of one colour, the most compressible picture there is (about 370 KB): Y 1000 ×
// 1000 blocks, Cb and Cr 500 × 500: 1,500,000 blocks.
const Large& Flat64Mpx() {
  static const Large large = MakeLarge(
      8000, 8000,
      [](int, unsigned char* row) {
        for (int x = 0; x < 8000; ++x, row += 3) row[0] = 70, row[1] = 140, row[2] = 210;
      },
      1500000 * 128);
  return large;
}

#endif  // ZOOMING_MEASURES_MEMORY

// A valid frame followed by zeros up to 2 GB, as a sparse file: it takes no room on disk.
void PaddedTo2GB(const fs::path& file) {
  testsupport::WriteBytes(file, Good());
  fs::resize_file(file, std::uintmax_t{2} << 30);
}

// ---- The rows ------------------------------------------------------------------------------

// What the view shows of frame 3: that picture, or only its first rows of blocks with the
// decoder's mid grey from the row lostFrom on, or nothing (the window's background).
struct Shown {
  Frame frame;
  int tolerance = 10;
  int keptRows = 3;   // rows of blocks decoded whole
  int lostFrom = 3;   // first row of blocks lost to a cut
};

struct Row {
  const char* name;
  std::function<void(const fs::path& file)> make;  // writes frame 3
  std::string atStart;    // the error box at start, or empty
  std::string whenDrawn;  // the error box when frame 3 is drawn, or empty
  std::optional<Shown> shows;
#if defined(ZOOMING_MEASURES_MEMORY)
  const Large& (*large)() = nullptr;  // a large picture shown as djpeg decodes it
#endif
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

std::function<void(const fs::path&)> Writes(std::function<Bytes()> bytes) {
  return [bytes](const fs::path& file) { testsupport::WriteBytes(file, bytes()); };
}
#if defined(ZOOMING_MEASURES_MEMORY)
std::function<void(const fs::path&)> WritesLarge(const Large& (*large)()) {
  return [large](const fs::path& file) { testsupport::WriteBytes(file, large().file); };
}
#endif
std::function<void(const fs::path&)> Encodes(Frame f, JpegOptions options = {}) {
  return Writes([f, options] { return f.Encode(options); });
}

Shown Picture(Frame f = {}, int tolerance = 10) { return Shown{f, tolerance}; }

// Whether a file with every permission bit taken away cannot be read: root reads it whatever
// its bits say, and on Windows they only make it read-only.
#if defined(_WIN32)
const bool kBitsBarReading = false;
#else
const bool kBitsBarReading = ::geteuid() != 0;
#endif

const Row kRows[] = {
    {"Valid", Writes(Good), "", "", Picture()},
    {"Missing", [](const fs::path&) {}, OpenError(), "", std::nullopt},
    {"DirectoryNamed3jpg", [](const fs::path& f) { fs::create_directory(f); }, OpenError(), "",
     std::nullopt},
    {"UnreadableByPermission",
     [](const fs::path& f) {
       testsupport::WriteBytes(f, Good());
       fs::permissions(f, fs::perms::none);
     },
     kBitsBarReading ? OpenError() : "", "", kBitsBarReading ? std::nullopt : std::optional<Shown>(Picture())},
    {"Empty", Writes([] { return Bytes{}; }), "", JpegError(JERR_INPUT_EMPTY), std::nullopt},
    {"OneByte", Writes([] { return Bytes{0xFF}; }), JpegError(JERR_NO_SOI), "", std::nullopt},
    // The bytes after the cut read as the end marker that libjpeg supplies: the frame header
    // then claims more components than its length holds.
    {"CutInsideHeader", Writes(CutInsideFrameHeader), JpegError(JERR_BAD_LENGTH), "", std::nullopt},
    {"CutInsideData", Writes(CutInsideData), "", "", Shown{Frame{}, 10, 1, 2}},
    {"Garbage", Writes(Garbage), JpegError(JERR_NO_SOI), "", std::nullopt},
    {"PngRenamed", Writes(Png), JpegError(JERR_NO_SOI), "", std::nullopt},
    {"TwelveBitPrecision", Writes(TwelveBit), JpegError(JERR_BAD_PRECISION), "", std::nullopt},
    {"ArithmeticCoding", Encodes({}, Opt([](auto& o) { o.arithmetic = true; })), "", "", Picture()},
    {"Progressive", Encodes({}, Opt([](auto& o) { o.progressive = true; })), "", "", Picture()},
    {"Grayscale", Encodes({64, 48, Ink::Grey}), "", "", Picture({64, 48, Ink::Grey})},
    {"CmykPlain",
     Encodes({64, 48, Ink::CmykPlain}, Opt([](auto& o) { o.adobeMarker = false, o.lumaH = o.lumaV = 1; })),
     "", "", Picture({64, 48, Ink::CmykPlain})},
    {"CmykAdobeInverted", Encodes({64, 48, Ink::CmykInverted}, Opt([](auto& o) { o.lumaH = o.lumaV = 1; })),
     "", "", Picture({64, 48, Ink::CmykInverted})},
    {"Sampling444", Encodes({}, Opt([](auto& o) { o.lumaH = o.lumaV = 1; })), "", "", Picture()},
    {"Sampling422", Encodes({}, Opt([](auto& o) { o.lumaH = 2, o.lumaV = 1; })), "", "", Picture()},
    {"Sampling420", Encodes({}, Opt([](auto& o) { o.lumaH = o.lumaV = 2; })), "", "", Picture()},
    {"RestartMarkers", Encodes({}, Opt([](auto& o) { o.restartRows = 1; })), "", "", Picture()},
    {"ExifBlock", Writes(WithExif), "", "", Picture()},
    {"OnePixel", Encodes({1, 1}), "", "", Picture({1, 1}, 16)},
    {"LargerThanTheView", Encodes({640, 480}), "", "", Picture({640, 480})},
    {"HeaderClaims65500Square", Writes(Huge), "", JpegError(JERR_IMAGE_TOO_BIG), std::nullopt},
    {"ThousandsOfProgressiveScans", Writes(ThousandsOfScans), "", JpegError(JERR_BAD_SCAN_SCRIPT),
     std::nullopt},
    // No full stop is added after the closing bracket.
    {"PaddedTo2GB", PaddedTo2GB, "Le fichier 3.jpg est trop volumineux (plus de 256 Mo)", "", std::nullopt},
#if defined(ZOOMING_MEASURES_MEMORY)
    {"Photo24MpxProgressive", WritesLarge(Photo24Mpx), "", "", std::nullopt, Photo24Mpx},
    {"Photo100MpxProgressive", WritesLarge(Photo100Mpx), "", "", std::nullopt, Photo100Mpx},
    {"FlatColour64MpxProgressive", WritesLarge(Flat64Mpx), "", "", std::nullopt, Flat64Mpx},
#endif
};

// ---- One start of the viewer ---------------------------------------------------------------

struct Outcome {
  std::vector<std::string> atStart, whenDrawn;  // error boxes' texts
  std::vector<std::string> titles;
  Shot view;                    // the view as drawn, with what shows through it
  std::optional<Size> decoded;  // the part of frame 3 decoded, when it drew
  int decodes = 0;
  Clock::duration start{}, draw{};
  std::size_t memory = 0;
};

// Writes the frames (3 by make, the others valid), creates the main window there as the
// program does, steps to frame 3 and draws the view.
Outcome StartViewer(const std::function<void(const fs::path&)>& make) {
  Outcome out;
  const testsupport::TempFolder dir;
  EXPECT_TRUE(dir.Valid());
  const fs::path& folder = dir.Path();
  for (int i = 1; i <= 8; ++i) {
    const fs::path file = folder / (std::to_string(i) + ".jpg");
    if (i == 3)
      make(file);
    else
      testsupport::WriteBytes(file, Good());
  }
  const fs::path oldDir = fs::current_path();
  char name[] = "zooming";
  char* argv[] = {name, nullptr};
  int argc = 1;
  std::vector<std::string>* boxes = &out.atStart;

#if defined(ZOOMING_MEASURES_MEMORY)
  const testsupport::PeakMemory memory;
#endif
  {
    platform::TApplication app(argc, argv);
    app.Initialize();
    app.SetErrorBox([&](const std::string& title, const std::string& text) {
      out.titles.push_back(title);
      boxes->push_back(text);
    });
    std::error_code entered;
    fs::current_path(folder, entered);
    EXPECT_FALSE(entered) << entered.message();
    const auto t0 = Clock::now();
    app.CreateForm(viewer::Form1);
    out.start = Clock::now() - t0;
    viewer::TForm1* form = viewer::Form1;
    form->Timer1->SetEnabled(false);  // the ticks are ours
    boxes = &out.whenDrawn;

    viewer::FrameStep = +1;
    form->Timer1Timer(form->Timer1);
    form->Timer1Timer(form->Timer1);
    EXPECT_EQ(viewer::FrameIndex, 3);
    // The window does not wait for the decode: frame 3 shows once it has ended.
    for (const auto deadline = Clock::now() + std::chrono::minutes(2); form->ShowPending() && Clock::now() < deadline;)
      testing_support::ui::ProcessEvents(std::chrono::milliseconds(5));
    EXPECT_FALSE(form->ShowPending()) << "frame 3 never showed";

    const auto t1 = Clock::now();
    out.view = testing_support::ui::RenderAsShown(*form->ImgVue);
    out.draw = Clock::now() - t1;
    testing_support::ui::ProcessEvents();  // an error found while drawing is shown after the paint

    if (auto* jpeg = dynamic_cast<platform::TJPEGImage*>(form->ImgVue->Picture().Graphic())) {
      out.decodes = jpeg->DecodeCount();
      if (out.whenDrawn.empty())
        if (const auto* image = jpeg->DecodedImage(kViewWidth, kViewHeight))
          out.decoded = Size(image->width, image->height);
    }
#if defined(ZOOMING_MEASURES_MEMORY)
    out.memory = memory.Growth();
#endif
  }
  EXPECT_EQ(viewer::Form1, nullptr);
  std::error_code back;
  fs::current_path(oldDir, back);
  return out;
}

class BadFileMatrix : public testing::TestWithParam<Row> {
 protected:
  // A normal start and draw, the yardstick of the rows' times: the best of a few, after one
  // that warms the toolkit up.
  static void SetUpTestSuite() {
    (void)StartViewer(Writes(Good));
    FNormal = StartViewer(Writes(Good));
    for (int i = 0; i < 2; ++i) {
      const Outcome again = StartViewer(Writes(Good));
      FNormal.start = std::min(FNormal.start, again.start);
      FNormal.draw = std::min(FNormal.draw, again.draw);
    }
  }
  static Outcome FNormal;
};
Outcome BadFileMatrix::FNormal;

Rgb RgbOf(platform::TColor c) {
  return {static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)};
}

std::string Show(Rgb c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

int Distance(Rgb got, Rgb want) {
  return std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
}

TEST_P(BadFileMatrix, ShowsOrReportsFrame3AsItShould) {
  const Row& row = GetParam();
  const Outcome out = StartViewer(row.make);

  const auto expected = [](const std::string& text) {
    return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
  };
  EXPECT_EQ(out.atStart, expected(row.atStart)) << "error boxes at start";
  EXPECT_EQ(out.whenDrawn, expected(row.whenDrawn)) << "error boxes when frame 3 is drawn";
  for (const std::string& title : out.titles) EXPECT_EQ(title, "Zooming");

  ASSERT_EQ(Size(out.view.Width, out.view.Height), Size(kViewWidth, kViewHeight));
  const Rgb background = RgbOf(platform::ColorToRGB(platform::clBtnFace));
  const auto probe = [&](int x, int y, Rgb want, int tolerance, const char* what) {
    const Rgb got = RgbOf(PixelOf(out.view, x, y));
    EXPECT_LE(Distance(got, want), tolerance)
        << what << " at " << x << "," << y << ": " << Show(got) << ", expected " << Show(want);
  };

  auto drawBound = FNormal.draw + kTimeMargin;
#if defined(ZOOMING_MEASURES_MEMORY)
  std::size_t memoryBound = kMemoryBound;
  if (row.large) {
    const Large& large = row.large();
    ASSERT_FALSE(large.reference.Pixels.empty()) << "djpeg could not decode the picture";
    EXPECT_EQ(out.decoded, Size(kViewWidth, kViewHeight));
    EXPECT_EQ(out.decodes, 1);
    int differ = 0;
    for (int y = 0; y < kViewHeight; ++y)
      for (int x = 0; x < kViewWidth; ++x)
        if (PixelOf(out.view, x, y) != PixelOf(large.reference, x, y) && differ++ < 5)
          ADD_FAILURE() << "at " << x << "," << y << ": " << Show(RgbOf(PixelOf(out.view, x, y))) << ", djpeg "
                        << Show(RgbOf(PixelOf(large.reference, x, y)));
    EXPECT_EQ(differ, 0) << "pixels unlike djpeg's";
    // What a normal start takes, libjpeg's coefficients with a mebibyte for its rows and
    // tables, the file's bytes and the part decoded; and 4 MiB for the noise of the measure.
    memoryBound = FNormal.memory + large.coefficients + (std::size_t{1} << 20) + large.file.size() +
                  std::size_t{4} * kViewWidth * kViewHeight + (std::size_t{4} << 20);
    RecordProperty("djpeg_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(large.djpegTime).count()));
    RecordProperty("file_kib", static_cast<int>(large.file.size() >> 10));
    // The decode reads every scan of the picture, as djpeg does.
    drawBound = 3 * large.djpegTime + kTimeMargin;
  } else
#endif
  if (!row.shows) {
    EXPECT_FALSE(out.decoded.has_value()) << "nothing of frame 3 may show";
    for (auto [x, y] : {std::pair{1, 1}, {32, 24}, {250, 170}, {499, 339}})
      probe(x, y, background, 0, "the window's background");
  } else {
    const Shown& s = *row.shows;
    const Frame& f = s.frame;
    const int width = std::min(f.width, kViewWidth);
    const int height = std::min(f.height, kViewHeight);
    EXPECT_EQ(out.decoded, Size(width, height)) << "the part of the picture that the view shows";
    EXPECT_EQ(out.decodes, 1);
    // The centre of every block in view (the picture itself when it is a single pixel).
    for (int block = 0; block < 12; ++block) {
      const int x = std::min(f.width - 1, (block % 4 * 2 + 1) * f.width / 8);
      const int y = std::min(f.height - 1, (block / 4 * 2 + 1) * f.height / 6);
      if (x >= width || y >= height) continue;
      if (block / 4 >= s.keptRows && block / 4 < s.lostFrom) continue;  // where the cut fell
      const bool lost = block / 4 >= s.lostFrom;
      probe(x, y, lost ? Rgb{128, 128, 128} : f.Expected(f.BlockAt(x, y)), s.tolerance,
            lost ? "lost to the cut, mid grey" : "the picture");
    }
    if (width < kViewWidth) probe(width + 3, 0, background, 0, "right of the picture");
    if (height < kViewHeight) probe(0, height + 3, background, 0, "below the picture");
    if (width == kViewWidth && height == kViewHeight)
      probe(499, 339, f.Expected(f.BlockAt(499, 339)), s.tolerance, "the view's last pixel");
    else
      probe(499, 339, background, 0, "the view's last pixel");
  }

  EXPECT_LE(out.start, FNormal.start + kTimeMargin)
      << "start took " << std::chrono::duration<double, std::milli>(out.start).count() << " ms, a normal one "
      << std::chrono::duration<double, std::milli>(FNormal.start).count() << " ms";
  EXPECT_LE(out.draw, drawBound)
      << "drawing took " << std::chrono::duration<double, std::milli>(out.draw).count() << " ms, at most "
      << std::chrono::duration<double, std::milli>(drawBound).count() << " ms";
#if defined(ZOOMING_MEASURES_MEMORY)
  EXPECT_LE(out.memory, memoryBound) << "memory grew by " << (out.memory >> 10) << " KiB, at most "
                                     << (memoryBound >> 10) << " KiB";
  RecordProperty("memory_kib", static_cast<int>(out.memory >> 10));
#endif
  RecordProperty("start_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(out.start).count()));
  RecordProperty("draw_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(out.draw).count()));
}

INSTANTIATE_TEST_SUITE_P(Frame3, BadFileMatrix, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
