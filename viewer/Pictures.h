// The window's pictures: the slider's grip (16-bit, olive key row) and the window icon.
#pragma once

#include "platform/core/Bitmap.h"

namespace viewer {

// The grip's background and key colour: red 123, green 123, blue 0.
extern const platform::TColor kGripOlive;
// 32 × 41 pixels at 5 bits a channel; rows 0 to 39 show the grip, row 40 is the key row.
platform::TBitmapData GripPicture();

// The colour that stands for "transparent" in the icon's pixels.
extern const platform::TColor kIconTransparent;
// 32 × 32 pixels.
platform::TBitmapData IconPicture();

}  // namespace viewer
