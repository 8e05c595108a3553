// System colours follow the backend's scheme of the moment.
#include "platform/core/SystemColors.h"

#include "platform/core/Backend.h"

namespace platform {

TColor ColorToRGB(TColor c) {
  if (!IsSystemColor(c)) return c & 0x00FFFFFF;
  return Backend().SystemColor(c & 0xFF) & 0x00FFFFFF;
}

}  // namespace platform
