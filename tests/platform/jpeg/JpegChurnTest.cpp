// Memory stays flat while a process loads, decodes and drops picture after picture: with no
// application at all, with one whose event loop never turns (a batch that decodes without
// returning to it), and with one whose loop turns between pictures as the viewer's does.
// Its own main, with no application made up front: each case makes the one it needs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/jpeg/JPEGImage.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PeakMemory.h"

namespace {

using platform::TJPEGImage;

enum class TApplication { None, LoopNeverTurns, LoopTurns };

struct ChurnCase {
  const char* name;
  TApplication application;
  // The most pictures waiting at any time to be told that their decode ended.
  std::size_t mostQueued;
};

constexpr ChurnCase kChurn[] = {
    {"NoApplication", TApplication::None, 0},
    {"LoopNeverTurns", TApplication::LoopNeverTurns, 1},
    {"LoopTurns", TApplication::LoopTurns, 1},
};

constexpr int kWarmUp = 1000;
constexpr int kPictures = 20000;
// What the live heap may differ by at the end, for the allocator's and Qt's own bookkeeping; a
// list that kept as little as 16 bytes for each picture gone would go past it twice over.
constexpr std::size_t kFlat = std::size_t{128} << 10;

class JpegChurn : public testing::TestWithParam<ChurnCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jpegchurn.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    FDir = pattern;
    FFile = (FDir / "frame.jpg").string();
    const auto image = testsupport::MakeImage(40, 24, JCS_RGB, [](int x, int y) {
      return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 6),
                                          static_cast<unsigned char>(y * 10), 90, 0};
    });
    testsupport::WriteBytes(FFile, testsupport::EncodeJpeg(image));
    if (GetParam().application != TApplication::None) {
      static int argc = 1;
      static char name[] = "platform_jpeg_churn_test";
      static char* argv[] = {name, nullptr};
      FApp = std::make_unique<QCoreApplication>(argc, argv);
    }
  }
  void TearDown() override {
    FApp.reset();
    std::filesystem::remove_all(FDir);
  }

  // One picture's life. With a loop that turns, as the viewer shows a frame: decoded ahead on
  // a worker, drawn once the loop is told the decode ended. Otherwise drawn in part, then
  // whole, decoding twice with nothing between to hear of it. Then dropped.
  void OnePicture() {
    TJPEGImage picture;
    picture.LoadFromFile(FFile);
    if (GetParam().application == TApplication::LoopTurns) {
      platform::DecodeAhead({&picture}, 40, 24);
      if (!platform::ReadyToDraw(&picture, 40, 24)) {
        bool told = false;
        platform::WhenDecoded(&picture, [&told] { told = true; });
        while (!told) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    } else {
      ASSERT_NE(picture.DecodedImage(20, 12), nullptr);
      FMostQueued = std::max(FMostQueued, TJPEGImage::EndedDecodesQueued());
    }
    ASSERT_NE(picture.DecodedImage(40, 24), nullptr);
    FMostQueued = std::max(FMostQueued, TJPEGImage::EndedDecodesQueued());
    if (GetParam().application == TApplication::LoopTurns) QCoreApplication::processEvents();
  }

  std::size_t FMostQueued = 0;

 private:
  std::filesystem::path FDir;
  std::string FFile;
  std::unique_ptr<QCoreApplication> FApp;
};

TEST_P(JpegChurn, LiveHeapStaysWhereItWasAfterTheFirstThousand) {
  ASSERT_EQ(QCoreApplication::instance() != nullptr, GetParam().application != TApplication::None);
  for (int i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(OnePicture());
  const std::size_t before = testsupport::LiveHeap();
  for (int i = 0; i < kPictures; ++i) ASSERT_NO_FATAL_FAILURE(OnePicture());
  const std::size_t after = testsupport::LiveHeap();
  EXPECT_LE(after, before + kFlat) << "grew by " << (after - before) << " bytes over " << kPictures
                                   << " pictures gone";
  EXPECT_LE(FMostQueued, GetParam().mostQueued);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 0u) << "pictures gone are still waiting";
}

INSTANTIATE_TEST_SUITE_P(Applications, JpegChurn, testing::ValuesIn(kChurn),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
