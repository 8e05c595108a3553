// Fixture encoding over libjpeg's compressor. A compressor error is a fault of the fixture
// itself: it is printed and the test program stops.
#include "tests/support/JpegFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jerror.h>

namespace testsupport {
namespace {

// libjpeg requires that error_exit does not return to it. Aborting meets that without a long jump,
// so the encoder needs no cleanup path for compressor errors.
[[noreturn]] void FixtureError(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  std::fprintf(stderr, "JPEG fixture cannot be encoded: %s\n", text);
  std::abort();
}

int ComponentsOf(J_COLOR_SPACE colorSpace) {
  switch (colorSpace) {
    case JCS_GRAYSCALE:
      return 1;
    case JCS_RGB:
      return 3;
    case JCS_CMYK:
      return 4;
    default:
      throw std::invalid_argument("fixture pictures are RGB, grayscale or CMYK");
  }
}

// DC first, then the 63 AC coefficients: in bands when few scans are asked for, else one
// coefficient a scan at half precision followed by as many refinement scans as needed.
std::vector<jpeg_scan_info> SingleComponentScript(int scans) {
  // The limits follow from the script: one DC scan and at least one AC scan, and at most 1 + 63
  // first passes + 63 refinements = 127.
  if (scans < 2 || scans > 127) throw std::invalid_argument("2 to 127 scans");
  std::vector<jpeg_scan_info> script;
  auto add = [&script](int ss, int se, int ah, int al) {
    jpeg_scan_info scan{};
    scan.comps_in_scan = 1;
    scan.component_index[0] = 0;
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    script.push_back(scan);
  };
  add(0, 0, 0, 0);
  const int acScans = scans - 1;
  if (acScans <= 63) {
    // Each band starts one past the end of the band before, so 1 to 63 is covered without gaps.
    // Four AC scans give 1-15, 16-31, 32-47 and 48-63. With at most 63 scans no band is empty.
    for (int band = 0; band < acScans; ++band)
      add(1 + band * 63 / acScans, (band + 1) * 63 / acScans, 0, 0);
  } else {
    // The first pass leaves out the lowest bit (Al = 1), and a refinement scan (Ah = 1, Al = 0)
    // adds it. For 100 scans there are 99 AC scans: 63 first passes and 36 refinements, so
    // coefficients 37 to 63 stay at half precision.
    for (int k = 1; k <= 63; ++k) add(k, k, 0, 1);
    for (int k = 1; k <= acScans - 63; ++k) add(k, k, 1, 0);
  }
  return script;
}

// Unsigned arithmetic wraps by definition, so the same x and y give the same noise on each run and
// platform.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ h >> 12;
}

}  // namespace

// Builds a row from colour gradients, a coarse texture and hashed noise. It depends only on the
// arguments, so rows can be made singly and in any order.
void PhotoRow(int width, int height, int y, unsigned char* rgb) {
  const auto clip = [](int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
  for (int x = 0; x < width; ++x, rgb += 3) {
    const std::uint32_t h = Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    const int n = static_cast<int>(h % 33) - 16;
    const int n2 = static_cast<int>(h >> 8 & 15) - 8;
    // The squares need the wider type: x = 50000 squared is 2.5 billion, more than a 32-bit int
    // holds.
    const long long xx = x, yy = y;
    const int texture = ((x / 7 + y / 5) & 15) + static_cast<int>((xx * xx / 2048 + yy * yy / 4096) >> 4 & 31);
    rgb[0] = clip(40 + static_cast<int>(xx * 150 / width) + texture + n);
    rgb[1] = clip(60 + static_cast<int>(yy * 120 / height) + texture / 2 + n + n2);
    rgb[2] = clip(200 - static_cast<int>(xx * 80 / width) - static_cast<int>(yy * 60 / height) + texture + n2);
  }
}

RawImage MakeImage(int width, int height, J_COLOR_SPACE colorSpace, const SampleFunction& sample) {
  RawImage image;
  image.width = width;
  image.height = height;
  image.colorSpace = colorSpace;
  image.components = ComponentsOf(colorSpace);
  image.samples.reserve(static_cast<std::size_t>(width) * height * image.components);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto s = sample(x, y);
      // Only the first values of each sample are taken, as many as the colour space has
      // components, so a grayscale picture uses just the first.
      image.samples.insert(image.samples.end(), s.begin(), s.begin() + image.components);
    }
  return image;
}

std::vector<unsigned char> EncodeJpeg(const RawImage& image, const JpegOptions& options) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.components;
  return EncodeJpegRows(
      image.width, image.height, image.colorSpace,
      [&image, stride](int y, unsigned char* samples) {
        std::copy_n(image.samples.data() + static_cast<std::size_t>(y) * stride, stride, samples);
      },
      options);
}

std::vector<unsigned char> EncodeJpegRows(int width, int height, J_COLOR_SPACE colorSpace,
                                          const RowFunction& row, const JpegOptions& options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  // jpeg_std_error fills in all the handlers, so the replacement has to come after it, and both
  // before jpeg_create_compress, which can already report errors.
  err.error_exit = FixtureError;
  jpeg_create_compress(&cinfo);

  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates and grows the memory itself; buffer and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);

  const int components = ComponentsOf(colorSpace);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = colorSpace;
  // The defaults depend on in_color_space and overwrite the other settings, so the options follow.
  // The Adobe flag and the sampling factors come after jpeg_set_colorspace, which sets them again.
  jpeg_set_defaults(&cinfo);
  if (options.fileColorSpace) jpeg_set_colorspace(&cinfo, *options.fileColorSpace);
  if (options.adobeMarker) cinfo.write_Adobe_marker = *options.adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    cinfo.comp_info[ci].h_samp_factor = ci == 0 ? options.lumaH : 1;
    cinfo.comp_info[ci].v_samp_factor = ci == 0 ? options.lumaV : 1;
  }
  // cinfo.scan_info points into this vector, so it must outlive the compression and not change
  // once assigned. A scan count takes precedence over separateScans, and that over progressive.
  std::vector<jpeg_scan_info> script;
  if (options.scans > 0) {
    if (cinfo.num_components != 1) throw std::invalid_argument("scan scripts are for one component");
    script = SingleComponentScript(options.scans);
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  } else if (options.separateScans) {
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
      jpeg_scan_info scan{};
      scan.comps_in_scan = 1;
      scan.component_index[0] = ci;
      scan.Se = 63;
      script.push_back(scan);
    }
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  } else if (options.progressive) {
    jpeg_simple_progression(&cinfo);
  }
  cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = options.restartRows;

  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> samples(static_cast<std::size_t>(width) * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    row(static_cast<int>(cinfo.next_scanline), samples.data());
    JSAMPROW rows[1] = {samples.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);

  std::vector<unsigned char> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Walks the header segment by segment and returns the offset of the marker's FF byte. The wanted
// code is compared before the stop conditions, so a search for DA or D9 can succeed, though
// nothing beyond them is searched.
std::optional<std::size_t> FindMarker(std::span<const unsigned char> jpeg, unsigned char code) {
  std::size_t at = 0;
  while (at + 1 < jpeg.size()) {
    if (jpeg[at] != 0xFF) return std::nullopt;
    const unsigned char marker = jpeg[at + 1];
    if (marker == code) return at;
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {  // no payload
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9 || at + 3 >= jpeg.size()) return std::nullopt;
    // The stored length counts its own two bytes but not the marker: a segment at 2 with length 16
    // leads to 2 + 2 + 16 = 20.
    at += 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  }
  return std::nullopt;
}

// Changes only the size the header declares; the compressed data stays as it was. Each value is
// stored in 16 bits, high byte first, so 300 becomes 01 2C and higher bits are dropped.
void SetFrameSize(std::vector<unsigned char>& jpeg, int width, int height) {
  for (unsigned char code : {0xC0, 0xC1, 0xC2, 0xC9, 0xCA}) {
    if (auto at = FindMarker(jpeg, code)) {
      // FF Cn, length (2), precision (1), height (2), width (2)
      jpeg.at(*at + 5) = static_cast<unsigned char>(height >> 8);
      jpeg.at(*at + 6) = static_cast<unsigned char>(height);
      jpeg.at(*at + 7) = static_cast<unsigned char>(width >> 8);
      jpeg.at(*at + 8) = static_cast<unsigned char>(width);
      return;
    }
  }
  throw std::invalid_argument("no frame header");
}

void WriteBytes(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends here, because the stream is then already in a failed state and the
  // write does nothing.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
