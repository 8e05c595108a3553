// Writes the window's icon figure as a Windows icon file: one 32-bit image with a transparency
// mask for each size given, each pixel of the 32 × 32 figure drawn as a square block of pixels,
// as the desktop icons of the Linux build are.
// Usage: make_ico FILE SIZE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/Pictures.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One image: a BITMAPINFOHEADER of twice the height (the colours, then the mask), the colours
// as BGRA rows from the bottom, then the mask, one bit a pixel (set: transparent), its rows
// from the bottom too, each padded to 32 bits.
std::vector<std::uint8_t> IconImage(const platform::TBitmapData& icon, int size) {
  const int maskStride = (size + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(2 * size));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and palette: none
  auto colourAt = [&](int x, int y) {
    return icon.Pixels[static_cast<size_t>(y * icon.Height / size) * icon.Width + x * icon.Width / size];
  };
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const platform::TColor c = colourAt(x, y);
      const bool clear = c == viewer::kIconTransparent;
      // A TColor is 0x00BBGGRR.
      out.push_back(clear ? 0 : static_cast<std::uint8_t>(c >> 16));
      out.push_back(clear ? 0 : static_cast<std::uint8_t>(c >> 8));
      out.push_back(clear ? 0 : static_cast<std::uint8_t>(c));
      out.push_back(clear ? 0 : 0xFF);
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<size_t>(maskStride), 0);
    for (int x = 0; x < size; ++x)
      if (colourAt(x, y) == viewer::kIconTransparent) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE SIZE...\n", argv[0]);
    return 2;
  }
  const platform::TBitmapData icon = viewer::IconPicture();
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 32 || size > 256 || size % 32 != 0) {
      std::fprintf(stderr, "make_ico: %s is not a multiple of 32 from 32 to 256\n", argv[i]);
      return 2;
    }
    sizes.push_back(size);
    images.push_back(IconImage(icon, size));
  }
  // The directory: a header, then one 16-byte entry for each image, then the images.
  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);  // an icon
  Put16(file, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    file.push_back(static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));  // 0 stands for 256
    file.push_back(static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<std::uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "make_ico: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
