// How the JPEG picture tells the drawing thread that a decode on a worker ended, through the
// backend's wake, here the fake backend's, whose loop turns only when the test says so: on any
// system, with no toolkit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/jpeg/JPEGImage.h"
#include "tests/support/FakeBackend.h"
#include "tests/support/JpegCases.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/WaitUntil.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::FakeBackend;

class JpegWake : public testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("zooming-jpegwake-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(fs::create_directories(FDir));
    FFile = (FDir / "1.jpg").string();
    testsupport::WriteBytes(FFile, testsupport::ColourBlocksJpeg());
  }
  void TearDown() override { fs::remove_all(FDir); }

  std::unique_ptr<TJPEGImage> Load() const {
    auto picture = std::make_unique<TJPEGImage>();
    picture->LoadFromFile(FFile);
    return picture;
  }
  // How many times the wakes made so far were rung.
  int Rings() const {
    int rings = 0;
    for (const auto& wake : FBackend.Wakes()) rings += wake->Rings.load();
    return rings;
  }

  FakeBackend FBackend;
  std::string FFile;

 private:
  fs::path FDir;
};

TEST_F(JpegWake, TheEndOfADecodeAheadIsToldWhenTheLoopTurns) {
  auto picture = Load();
  int told = 0;
  picture->DecodeAhead(48, 32);
  // Workers start as decodes come.
  if (TDecodeScheduler::Default().Workers() == 0) GTEST_SKIP() << "no worker decodes ahead on this machine";
  picture->WhenDecoded([&told] { ++told; });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Rings() > 0; })) << "the decode's end rang no wake";
  ASSERT_EQ(FBackend.Wakes().size(), 1u);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 1u);
  EXPECT_EQ(told, 0) << "told before the loop turned";
  EXPECT_EQ(FBackend.TurnLoop(), 1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 0u);
  EXPECT_TRUE(picture->Ready(48, 32));
  EXPECT_EQ(FBackend.TurnLoop(), 0) << "woken again with nothing rung";
  EXPECT_EQ(told, 1);
}

TEST_F(JpegWake, APictureWaitsOnceAndAGoneOneNotAtAll) {
  auto picture = Load();
  // Two decodes, the part and then the whole, with no turn between: one place in the list,
  // one ring.
  ASSERT_NE(picture->DecodedImage(20, 12), nullptr);
  ASSERT_NE(picture->DecodedImage(48, 32), nullptr);
  EXPECT_EQ(picture->DecodeCount(), 2);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 1u);
  EXPECT_EQ(Rings(), 1);
  picture.reset();
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 0u) << "a picture gone still takes room";
  EXPECT_EQ(FBackend.TurnLoop(), 1) << "the ring stays, with nothing left to tell";
}

TEST_F(JpegWake, NothingWaitsWhileNoApplicationRunsAndANewOneIsWatchedAgain) {
  FBackend.ApplicationRuns = false;
  auto picture = Load();
  ASSERT_NE(picture->DecodedImage(48, 32), nullptr);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 0u);
  EXPECT_TRUE(FBackend.Wakes().empty());

  // An application starts, and its wake hears the next decode.
  FBackend.ApplicationRuns = true;
  auto second = Load();
  ASSERT_NE(second->DecodedImage(48, 32), nullptr);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 1u);
  ASSERT_EQ(FBackend.Wakes().size(), 1u);

  // It ends before its loop turns: what waits is dropped, and nothing waits after.
  FBackend.EndApplication();
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 0u);
  auto third = Load();
  ASSERT_NE(third->DecodedImage(48, 32), nullptr);
  EXPECT_EQ(TJPEGImage::EndedDecodesQueued(), 0u);

  // A third application's wake takes the place of the ended one's.
  FBackend.ApplicationRuns = true;
  auto fourth = Load();
  int told = 0;
  fourth->DecodeAhead(48, 32);
  if (TDecodeScheduler::Default().Workers() == 0) return;
  fourth->WhenDecoded([&told] { ++told; });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Rings() > 0; }));
  EXPECT_EQ(FBackend.TurnLoop(), 1);
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace platform
