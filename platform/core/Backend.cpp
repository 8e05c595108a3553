// The backend in use.
#include "platform/core/Backend.h"

namespace platform {
namespace {
TBackend* GChosen = nullptr;
}  // namespace

TColor TBackend::SystemColor(unsigned index) const {
  switch (index) {
    case clWindow & 0xFF:
    case clBtnHighlight & 0xFF:
      return clWhite;
    case clBtnFace & 0xFF:
      return RGBColor(0xEF, 0xEF, 0xEF);
    case clBtnShadow & 0xFF:
      return RGBColor(0x9F, 0x9F, 0x9F);
    default:
      return clBlack;  // window and button text, and what is not known
  }
}

TBackend& Backend() { return GChosen != nullptr ? *GChosen : DefaultBackend(); }

void SetBackend(TBackend* backend) { GChosen = backend; }

}  // namespace platform
