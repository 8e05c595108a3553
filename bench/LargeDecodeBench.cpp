// What a very large frame costs: the cut decode of a 100 Mpx progressive photograph beside
// libjpeg alone making the same cut, with the peak memory of each; and the refusal of a frame
// file far over the size limit (a sparse 100 GB file). No display needed.
//   large_decode_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RawDecode.h"
#include "platform/core/Exceptions.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/jpeg/JpegDecoder.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PeakMemory.h"

namespace {

constexpr int kViewWidth = 500;
constexpr int kViewHeight = 340;
constexpr double kMiB = 1024.0 * 1024.0;

// 12000 × 8000, 4:2:0, quality 85, progressive: about 24 MB.
const std::vector<unsigned char>& Photo100Mpx() {
  static const std::vector<unsigned char> file = testsupport::EncodeJpegRows(
      12000, 8000, JCS_RGB, [](int y, unsigned char* row) { testsupport::PhotoRow(12000, 8000, y, row); },
      [] {
        testsupport::JpegOptions o;
        o.quality = 85;
        o.progressive = true;
        return o;
      }());
  return file;
}

void Report(benchmark::State& state, std::size_t peak) {
  const auto& file = Photo100Mpx();
  state.counters["peak_MiB"] = static_cast<double>(peak) / kMiB;
  state.counters["file_MiB"] = static_cast<double>(file.size()) / kMiB;
  state.counters["estimate_MiB"] = static_cast<double>(platform::JpegWorkingMemory(platform::ReadJpegHeader(file))) / kMiB;
}

void BM_RawLibjpeg100MpxProgressive(benchmark::State& state) {
  const auto& file = Photo100Mpx();
  std::vector<unsigned char> out;
  std::size_t peak = 0;
  for (auto _ : state) {
    out = {};
    const testsupport::PeakMemory memory;
    bench::RawDecode(file, out, {kViewWidth, kViewHeight});  // the cut the viewer makes
    benchmark::DoNotOptimize(out.data());
    peak = std::max(peak, memory.Growth());
  }
  Report(state, peak);
}

// The decode of the viewer's picture, the file's bytes held as the picture holds them.
void BM_Decode100MpxProgressive(benchmark::State& state) {
  const auto& file = Photo100Mpx();
  std::size_t peak = 0;
  for (auto _ : state) {
    platform::DecodedPixels d;
    const testsupport::PeakMemory memory;
    d = platform::DecodeJpeg(file, kViewWidth, kViewHeight);
    benchmark::DoNotOptimize(d.pixels.data());
    peak = std::max(peak, memory.Growth());
  }
  Report(state, peak);
}

// A frame file of 100 GB (sparse: it takes no room on disk) is refused at load.
void BM_RefuseSparse100GBFile(benchmark::State& state) {
  char pattern[] = "/tmp/large_decode_bench.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  const std::string name = (dir / "3.jpg").string();
  testsupport::WriteBytes(name, testsupport::EncodeJpeg(testsupport::MakeImage(
                                    64, 48, JCS_RGB, [](int, int) { return std::array<unsigned char, 4>{90, 120, 150, 0}; })));
  std::filesystem::resize_file(name, std::uintmax_t{100} << 30);
  std::size_t peak = 0;
  for (auto _ : state) {
    const testsupport::PeakMemory memory;
    platform::TJPEGImage picture;
    try {
      picture.LoadFromFile(name);
      state.SkipWithError("the file loaded");
    } catch (const platform::EFileTooLarge&) {
    }
    peak = std::max(peak, memory.Growth());
  }
  state.counters["peak_KiB"] = static_cast<double>(peak) / 1024.0;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_RawLibjpeg100MpxProgressive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Decode100MpxProgressive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefuseSparse100GBFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
