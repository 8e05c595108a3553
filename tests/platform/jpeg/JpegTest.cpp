// The JPEG picture as the viewer loads and draws it: files whose header or size is refused,
// hostile files when drawn, file errors, the decode shared between clones, decoding ahead of
// the view. The decoder's own tests are in JpegDecoderTest.cpp.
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

#include "platform/core/Exceptions.h"
#include "platform/jpeg/DecodeScheduler.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/jpeg/JpegDecoder.h"
#include "platform/qt/QtPaint.h"
#include "tests/support/JpegCases.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WaitUntil.h"

namespace platform {
namespace {

using testsupport::At;
using testsupport::BadHeaderCase;
using testsupport::BoundCase;
using testsupport::Bytes;
using testsupport::ColourBlocksJpeg;
using testsupport::DetailedJpeg;
using testsupport::Distance;
using testsupport::EncodeJpeg;
using testsupport::JpegErrorOf;
using testsupport::JpegOptions;
using testsupport::LargeProgressive;
using testsupport::MakeImage;
using testsupport::Opt;
using testsupport::RawImage;
using testsupport::Rgb;

// The size of a decode handed out; empty for none.
QSize SizeOf(const DecodedPixels* image) { return image != nullptr ? QSize(image->width, image->height) : QSize(); }

// A temporary folder that is also the working directory, as the viewer's frames are read.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jpegtest.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    FDir = pattern;
    FOld = std::filesystem::current_path();
    std::filesystem::current_path(FDir);
  }
  void TearDown() override {
    std::filesystem::current_path(FOld);
    std::filesystem::remove_all(FDir);
  }

 private:
  std::filesystem::path FDir, FOld;
};

// ---- Files whose header cannot be read ------------------------------------------------------

class JpegBadHeaderTest : public InTempDir, public ::testing::WithParamInterface<BadHeaderCase> {};

// A non-empty file whose header cannot be read fails at load, and the picture stays empty.
TEST_P(JpegBadHeaderTest, FailsAtLoad) {
  testsupport::WriteBytes("3.jpg", GetParam().make());
  TJPEGImage picture;
  const int code = JpegErrorOf([&] { picture.LoadFromFile("3.jpg"); });
  if (GetParam().code >= 0)
    EXPECT_EQ(code, GetParam().code);
  else
    EXPECT_GT(code, 0);
  EXPECT_TRUE(picture.Empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegBadHeaderTest, ::testing::ValuesIn(testsupport::BadHeaders()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bounds for hostile files -------------------------------------------------------------

class JpegBoundsTest : public InTempDir, public ::testing::WithParamInterface<BoundCase> {};

// Such files load (their header is sound) and are refused or cut quickly when drawn.
TEST_P(JpegBoundsTest, DrawsOrFailsQuickly) {
  testsupport::WriteBytes("5.jpg", GetParam().make());
  TJPEGImage picture;
  ASSERT_NO_THROW(picture.LoadFromFile("5.jpg"));
  QImage view(500, 340, QImage::Format_RGB32);
  QPainter painter(&view);
  platform::QtPaintPeer peer(painter);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(peer, 0, 0, 500, 340); }), GetParam().code);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegBoundsTest, ::testing::ValuesIn(testsupport::Bounds()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files --------------------------------------------------------------------------------

struct FileCase {
  const char* name;
  std::function<void()> make;  // makes whatever stands under the name 3.jpg
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase kUnopenable[] = {
    {"Missing", [] {}},
    {"Directory", [] { std::filesystem::create_directory("3.jpg"); }},
    {"Fifo", [] { ASSERT_EQ(::mkfifo("3.jpg", 0600), 0); }},
    {"DanglingLink", [] { std::filesystem::create_symlink("gone.jpg", "3.jpg"); }},
};

class JpegFileErrorTest : public InTempDir, public ::testing::WithParamInterface<FileCase> {};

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
  testsupport::WriteBytes("3.jpg", ColourBlocksJpeg());
  std::filesystem::resize_file("3.jpg", kLimit);
  TJPEGImage picture;
  ASSERT_EQ(LoadError(picture, "3.jpg"), "");
  EXPECT_EQ(picture.DataSize(), kLimit);
  EXPECT_EQ(picture.Width(), 48);
  const DecodedPixels shown = DecodeJpeg(ColourBlocksJpeg(), 48, 32);
  const DecodedPixels* image = picture.DecodedImage(500, 340);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Distance(At(*image, 8, 8), At(shown, 8, 8)), 0);

  std::filesystem::resize_file("3.jpg", kLimit + 1);
  EXPECT_EQ(LoadError(picture, "3.jpg"), "Le fichier 3.jpg est trop volumineux (plus de 256 Mo)");
  EXPECT_EQ(picture.DataSize(), kLimit) << "the picture keeps what it held";
}

// The refusal reads nothing: a 100 GB sparse file costs no memory.
TEST_F(JpegFileSizeTest, HundredGigabyteFileIsRefusedWithoutReadingIt) {
  testsupport::WriteBytes("7.jpg", ColourBlocksJpeg());
  std::error_code error;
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
      picture.LoadFromFile("2.jpg");
    } catch (const EJPEG&) {
      continue;
    }
    ++loaded;
    EXPECT_LE(picture.DataSize(), jpeg.size());
    if (picture.DataSize() > 0) {
      EXPECT_EQ(picture.Width(), 48);
    }
    QImage view(60, 40, QImage::Format_RGB32);
    QPainter painter(&view);
    platform::QtPaintPeer peer(painter);
    try {
      picture.Draw(peer, 0, 0, 60, 40);
    } catch (const EJPEG&) {
    }
  }
  stop = true;
  writer.join();
  EXPECT_GT(loaded, 0);
}

class JpegPictureFileTest : public InTempDir {
 protected:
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
  EXPECT_FALSE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);

  auto copy = picture.Clone();
  QImage view = View();
  QPainter painter(&view);
  platform::QtPaintPeer peer(painter);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(peer, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(peer, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(JpegErrorOf([&] { copy->Draw(peer, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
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
    QPainter painter(&view);
    platform::QtPaintPeer peer(painter);
    picture.Draw(peer, 5, 3, 20, 18);
  }
  const DecodedPixels expected = DecodeJpeg(ColourBlocksJpeg(), 48, 32);
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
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
  platform::QtPaintPeer peer(painter);
  first->Draw(peer, 0, 0, 500, 340);
  second->Draw(peer, 0, 0, 500, 340);
  FPicture.Draw(peer, 0, 0, 500, 340);
  EXPECT_EQ(FPicture.DecodeCount(), 1);
  auto* a = dynamic_cast<TJPEGImage&>(*first).DecodedImage(500, 340);
  auto* b = dynamic_cast<TJPEGImage&>(*second).DecodedImage(500, 340);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->pixels.data(), b->pixels.data());
  EXPECT_EQ(SizeOf(a), QSize(37, 29));
}

TEST_F(JpegSharedDecodeTest, OnlyClonesShowTheSamePicture) {
  auto copy = FPicture.Clone();
  EXPECT_TRUE(copy->SameAs(FPicture));
  EXPECT_TRUE(FPicture.SameAs(*copy->Clone()));

  TJPEGImage reloaded;
  reloaded.LoadFromFile("2.jpg");
  EXPECT_FALSE(reloaded.SameAs(FPicture)) << "a new load has data of its own";
  TJPEGImage unloaded;
  EXPECT_FALSE(unloaded.SameAs(TJPEGImage()));
}

TEST_F(JpegSharedDecodeTest, DecodesAgainOnlyWhenMoreIsNeeded) {
  const DecodedPixels* small = FPicture.DecodedImage(10, 7);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(SizeOf(small), QSize(10, 7));
  EXPECT_EQ(FPicture.DecodeCount(), 1);

  FPicture.DecodedImage(8, 5);
  EXPECT_EQ(FPicture.DecodeCount(), 1);

  // Wider only: the new decode keeps the height already decoded.
  EXPECT_EQ(SizeOf(FPicture.DecodedImage(20, 3)), QSize(20, 7));
  EXPECT_EQ(FPicture.DecodeCount(), 2);

  EXPECT_EQ(SizeOf(FPicture.DecodedImage(500, 340)), QSize(37, 29));
  EXPECT_EQ(FPicture.DecodeCount(), 3);
  FPicture.DecodedImage(500, 340);
  FPicture.DecodedImage(37, 29);
  EXPECT_EQ(FPicture.DecodeCount(), 3) << "the whole picture is already decoded";
}

// ---- Decoding ahead of the view ------------------------------------------------------------

// Pictures decode on a scheduler of the test's own, installed as the default meanwhile.
class JpegAheadTest : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    FPrevious = TDecodeScheduler::Install(&FScheduler);
  }
  void TearDown() override {
    TDecodeScheduler::Install(FPrevious);
    InTempDir::TearDown();
  }
  // Waits for the picture's decode on its way, if any, without drawing.
  void Settle(const TJPEGImage& picture) {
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
  auto clone = picture.Clone();
  EXPECT_TRUE(picture.HoldsFileData());
  if (c.aheadWidth > 0) {
    picture.DecodeAhead(c.aheadWidth, c.aheadHeight);
    Settle(picture);
  }
  const DecodedPixels* image = dynamic_cast<TJPEGImage&>(*clone).DecodedImage(c.drawWidth, c.drawHeight);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(SizeOf(image), c.shown);
  EXPECT_EQ(picture.DecodeCount(), 1);
  EXPECT_EQ(picture.HoldsFileData(), c.fileKept);
  EXPECT_EQ(clone->SameAs(picture), true);
  EXPECT_EQ(picture.DataSize(), jpeg.size()) << "the file's size outlives its bytes";

  const DecodedPixels whole = DecodeJpeg(jpeg, c.width, c.height);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      ASSERT_EQ(Distance(At(*image, x, y), At(whole, x, y)), 0) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegAhead, testing::ValuesIn(kAhead),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JpegAheadTest, AnErrorFoundAheadIsThrownOnlyByTheDraw) {
  testsupport::WriteBytes("4.jpg", Bytes{});
  TJPEGImage picture;
  picture.LoadFromFile("4.jpg");
  ASSERT_NO_THROW(picture.DecodeAhead(500, 340));
  Settle(picture);
  ASSERT_NO_THROW(picture.DecodeAhead(500, 340)) << "nor when asked again";
  EXPECT_FALSE(picture.HoldsFileData());
  QImage view(60, 40, QImage::Format_RGB32);
  QPainter painter(&view);
  platform::QtPaintPeer peer(painter);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(peer, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(JpegErrorOf([&] { picture.Draw(peer, 0, 0, 500, 340); }), JERR_INPUT_EMPTY);
  EXPECT_EQ(picture.DecodeCount(), 1);
}

TEST_F(JpegAheadTest, ADrawWaitsForTheDecodeOnItsWay) {
  testsupport::WriteBytes("2.jpg", LargeProgressive());
  TJPEGImage picture;
  picture.LoadFromFile("2.jpg");
  picture.DecodeAhead(500, 340);
  ASSERT_NE(picture.PendingDecode(), nullptr);
  const DecodedPixels* image = picture.DecodedImage(500, 340);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(SizeOf(image), QSize(500, 340));
  EXPECT_EQ(picture.DecodeCount(), 1) << "the draw took the decode ahead, not one of its own";
  EXPECT_EQ(picture.PendingDecode(), nullptr);
  const DecodedPixels direct = DecodeJpeg(LargeProgressive(), 500, 340);
  for (int y = 0; y < 340; y += 7)
    for (int x = 0; x < 500; x += 7)
      ASSERT_EQ(Distance(At(*image, x, y), At(direct, x, y)), 0) << "at " << x << "," << y;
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
    const DecodedPixels* image = dynamic_cast<TJPEGImage&>(*clone).DecodedImage(500, 340);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(SizeOf(image), QSize(500, 340));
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

}  // namespace
}  // namespace platform
