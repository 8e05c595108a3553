// The window's pictures, drawn for this program: the slider's grip and the window icon.
#include "viewer/Pictures.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace viewer {
namespace {

using platform::RGBColor;
using platform::TBitmapData;
using platform::TColor;

// Builds both pictures from character maps, one character to a pixel, with a separate list of inks
// giving each character its colour. GripPicture and IconPicture hand their map, inks and pixel
// format to FromArt, which returns a newly filled TBitmapData on each call. An ink's letter has
// meaning only within its own picture: 'o' is olive in the grip and orange in the icon.
struct Ink {
  char key;
  TColor colour;
};

// Writes the pixels row by row from the top, so the pixel at x, y lands at index y * Width + x.
// That holds only while every row is as long as the first, which alone sets Width; a shorter or
// longer row would shift all the pixels after it. There must be at least one row, since rows[0] is
// read unconditionally.
TBitmapData FromArt(const std::string_view* rows, int height, std::initializer_list<Ink> inks,
                    platform::TPixelFormat format) {
  TBitmapData data;
  data.Width = static_cast<int>(rows[0].size());
  data.Height = height;
  data.Format = format;
  // The cast makes the product a size_t. The grip needs 32 * 41 = 1312 entries, the icon 32 * 32 =
  // 1024.
  data.Pixels.reserve(static_cast<size_t>(data.Width) * height);
  for (int y = 0; y < height; ++y) {
    for (const char c : rows[y]) {
      // The first ink with a matching key wins, so a second entry for the same letter would have
      // no effect.
      const Ink* ink = std::find_if(inks.begin(), inks.end(), [c](const Ink& i) { return i.key == c; });
      // A mistyped character or a forgotten ink stops the drawing with an exception instead of
      // leaving a wrong or missing pixel.
      if (ink == inks.end()) throw std::logic_error("unknown ink in picture art");
      data.Pixels.push_back(ink->colour);
    }
  }
  return data;
}

// A spool-shaped grip on olive, with seven ridges; the last row is the olive key row.
constexpr std::string_view kGrip[] = {
    "oooooooooooooooooooooooooooooooo",
    "ookkkkkkkkkkkkkkkkkkkkkkkkkkkkoo",
    "ookwlllllllllllllllllllllllldkoo",
    "ookwlllllllllllllllllllllllldkoo",
    "ookwwwwwwwwwwwwwwwwwwwwwwwwwwkoo",
    "ookddddddddddddddddddddddddddkoo",
    "ookkwlllllllllllllllllllllldkkoo",
    "ooookwlllllllllllllllllllldkoooo",
    "ooookwlllllllllllllllllllldkoooo",
    "ooookwwwwwwwwwwwwwwwwwwwwwdkoooo",
    "ooookkddddddddddddddddddddkkoooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwwwwwwwwwwwwwwwwwwkoooooo",
    "ooooookddddddddddddddddddkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwwwwwwwwwwwwwwwwwwkoooooo",
    "ooooookddddddddddddddddddkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwwwwwwwwwwwwwwwwwwkoooooo",
    "ooooookddddddddddddddddddkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooooookwlllllllllllllllldkoooooo",
    "ooookkwwwwwwwwwwwwwwwwwwwwkkoooo",
    "ooookwdddddddddddddddddddddkoooo",
    "ooookwlllllllllllllllllllldkoooo",
    "ooookwlllllllllllllllllllldkoooo",
    "ookkwlllllllllllllllllllllldkkoo",
    "ookwwwwwwwwwwwwwwwwwwwwwwwwwwkoo",
    "ookddddddddddddddddddddddddddkoo",
    "ookwlllllllllllllllllllllllldkoo",
    "ookwlllllllllllllllllllllllldkoo",
    "ookkkkkkkkkkkkkkkkkkkkkkkkkkkkoo",
    "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo"
};

// An orange 9 outlined in black, with a hole in its bowl, a pale yellow left side, a red
// wedge in its lower curve and a dark grey shadow; "." is transparent.
constexpr std::string_view kIcon[] = {
    "................................",
    "...............k................",
    "...........kkkkykkkk............",
    ".........kkyyoooooookk..........",
    "........kyyoooooooooook.........",
    ".......kyyoooooooooooook........",
    ".......kyyoooooooooooookg.......",
    "......kyyooooookooooooookg......",
    "......kyyooookkkkkooooookg......",
    "......kyyoookkkkkkkoooookgg.....",
    "......kyyoookkkkkkkoooookgg.....",
    ".....kyyoookkkkkkkkkoooookg.....",
    "......kyyoookkkkkkkooooookg.....",
    "......kyyoookkkkkkkooooookgg....",
    "......kyyooookkkkkoooooookgg....",
    "......kyyooooookoooooooookgg....",
    ".......kyyoooooooooooooookgg....",
    ".......kyyoooooooooooooookgg....",
    "........kyyooooooooooooookgg....",
    ".........kkyyooooooooooookgg....",
    "..........gkkkkykkoooooookgg....",
    "......kkkkkkgggkggkyyooookgg....",
    "......kyyook.gggggkooooookgg....",
    "......kyyoookg...gkooooookgg....",
    "......kyyrrrrk...kooooookkgg....",
    ".......kyyrrrrkkkooooookgggg....",
    ".......kyyorrrrooooooookgggg....",
    "........kyyorrroooooookggg......",
    ".........kyyoooooooookgggg......",
    "..........kkyyoooookkgggg.......",
    "...........gkkkkkkkggggg........",
    "............ggggggggggg........."
};

}  // namespace

// Also the ink for 'o' below, so the exported colour and the painted background change together.
// 123 is a value that 5 bits can express: level 15 of 31 gives 15 * 255 / 31 = 123, rounded down.
const TColor kGripOlive = RGBColor(123, 123, 0);

// The height follows from the number of strings in the map, key row included, so adding or
// removing a row needs no other change here. The light grey 189 is level 23 of 31, as 23 * 255 /
// 31 = 189 rounded down.
TBitmapData GripPicture() {
  return FromArt(kGrip, static_cast<int>(std::size(kGrip)),
                 {{'o', kGripOlive},
                  {'k', RGBColor(0, 0, 0)},
                  {'w', RGBColor(255, 255, 255)},
                  {'l', RGBColor(189, 189, 189)},
                  {'d', RGBColor(123, 123, 123)}},
                 platform::pf15bit);
}

// No other ink of the icon has this colour. It must stay that way, or drawn pixels could not be
// told from transparent ones.
const TColor kIconTransparent = RGBColor(255, 0, 255);

// Transparency is carried by colour alone: each '.' becomes an ordinary kIconTransparent pixel,
// and whoever draws the icon has to compare against that constant.
TBitmapData IconPicture() {
  return FromArt(kIcon, static_cast<int>(std::size(kIcon)),
                 {{'.', kIconTransparent},
                  {'k', RGBColor(0, 0, 0)},
                  {'o', RGBColor(255, 140, 0)},
                  {'y', RGBColor(255, 240, 160)},
                  {'r', RGBColor(220, 30, 20)},
                  {'g', RGBColor(90, 90, 90)}},
                 platform::pfDevice);
}

}  // namespace viewer
