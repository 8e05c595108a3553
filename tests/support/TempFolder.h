// A new empty folder under the system's temporary folder for one test, removed with what it
// holds when the test ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testsupport {

class TempFolder {
 public:
  TempFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::random_device random;
    for (int attempt = 0; attempt < 16 && FPath.empty(); ++attempt) {
      std::filesystem::path candidate = base / ("zooming-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) FPath = std::move(candidate);
    }
  }
  ~TempFolder() {
    std::error_code error;  // a folder that cannot go stays behind; the test's outcome stands
    if (!FPath.empty()) std::filesystem::remove_all(FPath, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Whether the folder was made.
  bool Valid() const { return !FPath.empty(); }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

}  // namespace testsupport
