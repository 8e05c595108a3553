// System colours as they are drawn: system colours resolve through the desktop's scheme at the moment
// they are used.
#pragma once

#include "platform/core/Types.h"

namespace platform {

/// The plain colour (0x00BBGGRR) that c stands for right now: a system colour as the backend's
/// scheme gives it now (button face, shadow, highlight, window and window text), a plain one as
/// it is.
TColor ColorToRGB(TColor c);

}  // namespace platform
