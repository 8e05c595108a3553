// Renders the sample zoom sequence: eight JPEGs 1.jpg to 8.jpg, each a view twice as close as
// the one before. By default a view of the Mandelbrot set towards a point on its boundary,
// with a smooth colouring; with --photo, a landscape seen from above, of many scales of detail
// and a camera's grain, which compresses as a photograph does.
//
// Usage: make_zoom_frames OUTDIR [--quality N] [--width W] [--height H] [--progressive] [--photo]
//   defaults: quality 85, 500 × 340, baseline.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kFrames = 8;
// A point in the valley between the main cardioid and the period-2 bulb, rich in detail.
constexpr double kTargetX = -0.743643887037151;
constexpr double kTargetY = 0.131825904205330;
constexpr double kFirstViewWidth = 3.2;
constexpr double kZoomPerFrame = 2.0;
constexpr int kSamplesPerAxis = 2;  // 2 × 2 samples a pixel

struct Options {
  std::filesystem::path outDir;
  int quality = 85;
  int width = 500;
  int height = 340;
  bool progressive = false;
  bool photo = false;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "make_zoom_frames: " << problem << "\n"
            << "usage: make_zoom_frames OUTDIR [--quality N] [--width W] [--height H] [--progressive]"
               " [--photo]\n";
  std::exit(2);
}

int ParseInt(const std::string& text, int lo, int hi, const std::string& what) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value < lo || value > hi)
    Usage(what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return value;
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool haveDir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const std::string& name) -> std::string {
      if (i + 1 >= argc) Usage(name + " needs a value");
      return argv[++i];
    };
    if (arg == "--quality")
      options.quality = ParseInt(value(arg), 1, 100, "quality");
    else if (arg == "--width")
      options.width = ParseInt(value(arg), 1, 8192, "width");
    else if (arg == "--height")
      options.height = ParseInt(value(arg), 1, 8192, "height");
    else if (arg == "--progressive")
      options.progressive = true;
    else if (arg == "--photo")
      options.photo = true;
    else if (!arg.empty() && arg[0] == '-')
      Usage("unknown option " + arg);
    else if (haveDir)
      Usage("one output folder only");
    else {
      options.outDir = arg;
      haveDir = true;
    }
  }
  if (!haveDir) Usage("no output folder");
  return options;
}

// Smooth escape count of c, or a negative value inside the set.
double EscapeCount(double cx, double cy, int maxIterations) {
  // Inside the main cardioid or the period-2 bulb: no need to iterate.
  const double qx = cx - 0.25;
  const double q = qx * qx + cy * cy;
  if (q * (q + qx) <= 0.25 * cy * cy) return -1.0;
  if ((cx + 1.0) * (cx + 1.0) + cy * cy <= 0.0625) return -1.0;

  double x = 0.0, y = 0.0;
  for (int n = 0; n < maxIterations; ++n) {
    const double xx = x * x, yy = y * y;
    if (xx + yy > 65536.0) {
      // Continuous count: n + 1 - log2(log|z|), scaled so a large escape radius is exact.
      return n + 1.0 - std::log2(0.5 * std::log(xx + yy));
    }
    y = 2.0 * x * y + cy;
    x = xx - yy + cx;
  }
  return -1.0;
}

struct Rgb {
  double r, g, b;
};

// A cosine palette over the logarithm of the count: many hues, slowly varying bands.
Rgb Colour(double count) {
  if (count < 0.0) return {0.02, 0.01, 0.05};
  const double t = std::log1p(count) * 0.9;
  constexpr double kTau = 6.283185307179586;
  return {0.5 + 0.5 * std::cos(kTau * (t + 0.00)), 0.5 + 0.5 * std::cos(kTau * (t + 0.15)),
          0.5 + 0.5 * std::cos(kTau * (t + 0.30))};
}

unsigned char ToByte(double v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

// ---- The landscape of --photo ----

std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
  std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ seed * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// Smooth noise in [0, 1] on a unit lattice.
double ValueNoise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](std::int64_t dx, std::int64_t dy) { return Hash(ix + dx, iy + dy, seed) / 4294967295.0; };
  const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

// The landscape's colour at a point of the world, seen with pixels of the given size: the
// octaves finer than a pixel are left out, as a lens would.
Rgb Landscape(double x, double y, double pixel) {
  double height = 0, amplitude = 0.5, frequency = 1.0;
  for (int octave = 0; octave < 24 && 1.0 / frequency > 2 * pixel; ++octave) {
    height += amplitude * ValueNoise(x * frequency, y * frequency, 17u + static_cast<std::uint32_t>(octave));
    amplitude *= 0.55;
    frequency *= 2.0;
  }
  const double moisture = ValueNoise(x * 3.0, y * 3.0, 991u);
  if (height < 0.42) return {0.10, 0.22 + 0.3 * height, 0.35 + 0.5 * height};  // water
  if (height < 0.46) return {0.76, 0.70, 0.50};                                // sand
  if (height < 0.62)
    return {0.18 + 0.25 * moisture, 0.38 + 0.25 * (1 - moisture) + 0.3 * (height - 0.46), 0.12};
  if (height < 0.72) return {0.42 + 0.4 * (height - 0.62), 0.38, 0.33};  // rock
  return {0.92, 0.93, 0.96};                                              // snow
}

// A camera's grain: independent noise of a few levels per pixel and channel.
double Grain(int frame, int col, int row, int channel) {
  return (static_cast<int>(Hash(col, row, static_cast<std::uint32_t>(frame * 4 + channel)) % 41) - 20) / 255.0;
}

void RenderPhotoRow(const Options& options, int frame, int row, unsigned char* out) {
  constexpr double kTargetLandX = 0.377, kTargetLandY = 0.613;
  const double viewWidth = 4.0 / std::pow(kZoomPerFrame, frame);
  const double step = viewWidth / options.width;
  const double left = kTargetLandX - 0.5 * viewWidth;
  const double top = kTargetLandY - 0.5 * step * options.height;
  for (int col = 0; col < options.width; ++col) {
    const Rgb c = Landscape(left + (col + 0.5) * step, top + (row + 0.5) * step, step);
    out[3 * col + 0] = ToByte(c.r + Grain(frame, col, row, 0));
    out[3 * col + 1] = ToByte(c.g + Grain(frame, col, row, 1));
    out[3 * col + 2] = ToByte(c.b + Grain(frame, col, row, 2));
  }
}

void RenderRow(const Options& options, int frame, int row, unsigned char* out) {
  if (options.photo) return RenderPhotoRow(options, frame, row, out);
  const double viewWidth = kFirstViewWidth / std::pow(kZoomPerFrame, frame);
  const double step = viewWidth / options.width;
  const double left = kTargetX - 0.5 * viewWidth;
  const double top = kTargetY + 0.5 * step * options.height;
  const int maxIterations = 300 + 150 * frame;
  for (int col = 0; col < options.width; ++col) {
    Rgb sum{0, 0, 0};
    for (int sy = 0; sy < kSamplesPerAxis; ++sy)
      for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
        const double cx = left + (col + (sx + 0.5) / kSamplesPerAxis) * step;
        const double cy = top - (row + (sy + 0.5) / kSamplesPerAxis) * step;
        const Rgb c = Colour(EscapeCount(cx, cy, maxIterations));
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
      }
    constexpr double kScale = 1.0 / (kSamplesPerAxis * kSamplesPerAxis);
    out[3 * col + 0] = ToByte(sum.r * kScale);
    out[3 * col + 1] = ToByte(sum.g * kScale);
    out[3 * col + 2] = ToByte(sum.b * kScale);
  }
}

std::vector<unsigned char> Compress(const Options& options, const std::vector<unsigned char>& rgb) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // prints the message and ends the program on error
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(options.width);
  cinfo.image_height = static_cast<JDIMENSION>(options.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(options.width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPLE*>(rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    std::cerr << "make_zoom_frames: cannot create " << options.outDir << ": " << ec.message() << "\n";
    return 1;
  }

  const std::size_t frameBytes = static_cast<std::size_t>(options.width) * options.height * 3;
  std::vector<std::vector<unsigned char>> frames(kFrames, std::vector<unsigned char>(frameBytes));
  std::atomic<int> nextRow{0};
  const int totalRows = kFrames * options.height;
  auto work = [&] {
    for (int job = nextRow++; job < totalRows; job = nextRow++) {
      const int frame = job / options.height;
      const int row = job % options.height;
      RenderRow(options, frame, row,
                frames[frame].data() + static_cast<std::size_t>(row) * options.width * 3);
    }
  };
  const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < threadCount; ++i) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();

  // Compressing a large frame takes a while: one thread per frame.
  std::vector<std::vector<unsigned char>> jpegs(kFrames);
  std::vector<std::thread> compressors;
  for (int frame = 0; frame < kFrames; ++frame)
    compressors.emplace_back([&, frame] { jpegs[frame] = Compress(options, frames[frame]); });
  for (auto& t : compressors) t.join();
  for (int frame = 0; frame < kFrames; ++frame) {
    const std::vector<unsigned char>& jpeg = jpegs[frame];
    const auto path = options.outDir / (std::to_string(frame + 1) + ".jpg");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    out.close();
    if (!out) {
      std::cerr << "make_zoom_frames: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
