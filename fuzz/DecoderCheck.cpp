// The decoder's checks on any bytes.
#include "fuzz/DecoderCheck.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/JpegDecoder.h"

namespace fuzzcheck {
namespace {

constexpr int kViewWidth = 500;
constexpr int kViewHeight = 340;

std::string Fault(const char* what, int a, int b, int c, int d) {
  std::string text = what;
  text.append(" (").append(std::to_string(a)).append(", ").append(std::to_string(b)).append(", ");
  text.append(std::to_string(c)).append(", ").append(std::to_string(d)).append(")");
  return text;
}

// The expected size is the smaller of limit and header on each side, never enlarged: a 600 x 200
// picture at the 500 x 340 view must give 500 x 200.
std::string CheckDecoded(const platform::DecodedPixels& d, const platform::JpegHeader& h, int maxWidth,
                         int maxHeight) {
  // The lower bound of 0 matters because the caller's crop width can be -1.
  const int width = std::max(0, std::min(maxWidth, h.width));
  const int height = std::max(0, std::min(maxHeight, h.height));
  const bool empty = width == 0 || height == 0;
  // One zero side makes both expected sides 0, so a 0 x 14 crop must come back as 0 x 0.
  if ((empty ? 0 : width) != d.width || (empty ? 0 : height) != d.height)
    return Fault("decoded size", d.width, d.height, width, height);
  if (d.pixels.size() != static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height))
    return Fault("pixel count", static_cast<int>(d.pixels.size()), d.width, d.height, 0);
  for (std::uint32_t p : d.pixels)
    if (p >> 24 != 0xFF) return Fault("pixel not opaque", static_cast<int>(p >> 24), 0, 0, 0);
  return {};
}

}  // namespace

std::string CheckThroughTheDecoder(std::span<const unsigned char> bytes) {
  // A crop that the input's length chooses, so that cut decodes of many sizes are tried.
  const int cropWidth = static_cast<int>(bytes.size() % 71) - 1;
  // For 1000 bytes the crop is 1000 % 71 - 1 = 5 wide and 1000 / 71 % 53 = 14 high; widths span -1
  // to 69, heights 0 to 52.
  const int cropHeight = static_cast<int>(bytes.size() / 71 % 53);
  platform::JpegHeader header;
  try {
    header = platform::ReadJpegHeader(bytes);
  } catch (const platform::EJPEG&) {
    return {};
  }
  for (auto [w, h] : {std::pair{kViewWidth, kViewHeight}, std::pair{cropWidth, cropHeight}}) {
    // Caught inside the loop, so a refusal at the view size still lets the crop be tried.
    try {
      if (std::string fault = CheckDecoded(platform::DecodeJpeg(bytes, w, h), header, w, h); !fault.empty())
        return fault;
    } catch (const platform::EJPEG&) {
    }
  }
  return {};
}

}  // namespace fuzzcheck
