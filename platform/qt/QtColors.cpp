// Colour conversions; the system colours follow the palette of the moment.
#include "platform/qt/QtColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {
namespace {

struct SystemColor {
  unsigned index;
  QPalette::ColorRole role;
  TColor fallback;
};

// The system colours the layer knows, with the palette role that stands for each.
constexpr SystemColor kSystemColors[] = {
    {5, QPalette::Base, RGBColor(0xFF, 0xFF, 0xFF)},         // window background
    {8, QPalette::WindowText, RGBColor(0x00, 0x00, 0x00)},   // window text
    {15, QPalette::Button, RGBColor(0xEF, 0xEF, 0xEF)},      // button face
    {16, QPalette::Dark, RGBColor(0x9F, 0x9F, 0x9F)},        // button shadow
    {18, QPalette::ButtonText, RGBColor(0x00, 0x00, 0x00)},  // button text
    {20, QPalette::Light, RGBColor(0xFF, 0xFF, 0xFF)},       // button highlight
};

// The scope in force on this thread, if any.
thread_local const TPaletteScope* GScope = nullptr;

}  // namespace

TPaletteScope::TPaletteScope(const QPalette& palette, QPalette::ColorGroup group)
    : FOuter(GScope), FPalette(palette), FGroup(group) {
  GScope = this;
}

TPaletteScope::~TPaletteScope() { GScope = FOuter; }

TColor QtSystemColor(unsigned index) {
  for (const SystemColor& s : kSystemColors) {
    if (s.index != index) continue;
    if (GScope != nullptr) return FromQRgb(GScope->Color(s.role).rgb());
    if (qGuiApp == nullptr) return s.fallback;
    return FromQRgb(QGuiApplication::palette().color(QPalette::Active, s.role).rgb());
  }
  return clBlack;
}

QRgb ToQRgb(TColor c) {
  const TColor p = ColorToRGB(c);
  return qRgb(GetRValue(p), GetGValue(p), GetBValue(p));
}

QColor ToQColor(TColor c) { return QColor::fromRgb(ToQRgb(c)); }

TColor FromQRgb(QRgb rgb) { return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

}  // namespace platform
