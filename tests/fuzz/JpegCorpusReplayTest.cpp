// The fuzz target's corpora replayed through the decoder, with the target's own checks: every
// file of the folders named on the command line is read as a frame would be.
//   jpeg_corpus_replay_test [gtest options] FOLDER...
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/DecoderCheck.h"

namespace {

std::vector<std::filesystem::path> gFolders;

std::vector<unsigned char> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JpegCorpusReplay, EveryFileDecodesOrIsRefusedWithTheDecodersOwnError) {
  ASSERT_FALSE(gFolders.empty()) << "no corpus folder given";
  for (const auto& folder : gFolders) {
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      any = true;
      const std::vector<unsigned char> bytes = ReadAll(entry.path());
      try {
        const std::string fault = fuzzcheck::CheckThroughTheDecoder(bytes);
        EXPECT_TRUE(fault.empty()) << entry.path() << ": " << fault;
      } catch (const std::exception& e) {
        ADD_FAILURE() << entry.path() << ": " << e.what();
      }
    }
    EXPECT_TRUE(any) << folder << " holds no file to replay";
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) gFolders.emplace_back(argv[i]);
  return RUN_ALL_TESTS();
}
