// Reading a frame file whole through the system's file interface, on Linux and on Windows: names
// in UTF-8 with letters beyond ASCII, what is not a regular file, the size limit. The files are
// made and named through std::filesystem, apart from the code under test.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/jpeg/FileRead.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The folder the viewer is shown in a French user's documents.
constexpr const char* kFolder = "Séquence d'été";
constexpr std::size_t kLimit = std::size_t{1} << 20;

fs::path FromUtf8(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }
std::string ToUtf8(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

std::vector<unsigned char> Pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

void Write(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << ToUtf8(path);
}

struct ReadCase {
  const char* name;
  // The name to read, in the test's folder unless absolute, and what is made there first.
  std::string file;
  std::function<void(const fs::path&)> make;
  // The bytes expected, or the error's message for the name as given.
  std::vector<unsigned char> bytes;
  std::string error;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
constexpr const char* kDevice = "NUL";
#else
constexpr const char* kDevice = "/dev/null";
#endif

std::string OpenError(const std::string& name) { return "Impossible d'ouvrir le fichier " + name; }

std::vector<ReadCase> Cases() {
  const std::string inFolder = std::string(kFolder) + "/1.jpg";
  const auto writes = [](std::vector<unsigned char> bytes) {
    return [bytes](const fs::path& path) { Write(path, bytes); };
  };
  return {
      {"NameBeyondAscii", inFolder, writes(Pattern(70000)), Pattern(70000), ""},
      {"EmptyFile", std::string(kFolder) + "/vide é.jpg", writes({}), {}, ""},
      {"ExactlyTheLimit", "limite.jpg", writes(Pattern(kLimit)), Pattern(kLimit), ""},
      {"AByteOverTheLimit", "trop.jpg", writes(Pattern(kLimit + 1)), {},
       "Le fichier trop.jpg est trop volumineux (plus de 1 Mo)"},
      {"Missing", std::string(kFolder) + "/9.jpg", nullptr, {}, OpenError(std::string(kFolder) + "/9.jpg")},
      {"AFolder", kFolder, nullptr, {}, OpenError(kFolder)},
      {"ADevice", kDevice, nullptr, {}, OpenError(kDevice)},
      // Not UTF-8: no file has that name.
      {"NotUtf8", "\xC3(.jpg", nullptr, {}, OpenError("\xC3(.jpg")},
  };
}

class FileRead : public testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override {
    FOld = fs::current_path();
    // A folder of its own, apart from other runs of the test at the same time.
    FDir = fs::temp_directory_path() / ("zooming-fileread-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(fs::create_directories(FDir / FromUtf8(kFolder)));
    // Relative names are read from the working folder, as the viewer reads its frames.
    fs::current_path(FDir);
  }
  void TearDown() override {
    fs::current_path(FOld);
    fs::remove_all(FDir);
  }

 private:
  fs::path FOld;
  fs::path FDir;
};

TEST_P(FileRead, ReadsTheWholeFileOrRefusesItWithTheNameAsGiven) {
  const ReadCase& c = GetParam();
  if (c.make) {
    ASSERT_NO_FATAL_FAILURE(c.make(FromUtf8(c.file)));
  }
  std::vector<unsigned char> got;
  std::string error;
  try {
    got = ReadWholeFile(c.file, kLimit);
  } catch (const EFOpenError& e) {
    error = e.what();
  } catch (const EFileTooLarge& e) {
    error = e.what();
  }
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(got.size(), c.bytes.size());
  EXPECT_TRUE(got == c.bytes) << "the bytes read differ from those written";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileRead, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
