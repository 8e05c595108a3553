// Conversions between TColor and Qt colours; system colours resolve through the current palette.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRgb>

#include "platform/core/SystemColors.h"

namespace platform {

// The plain colour (0x00BBGGRR) of the system colour index right now, looked up in the
// application's current palette: button face, button shadow (dark), button highlight (light)
// and window text; without an application they take fixed values. While a TPaletteScope lives
// on the calling thread, they are looked up in its palette instead.
TColor QtSystemColor(unsigned index);

// For its lifetime, system colours resolve through one palette's colour group rather than the
// application's active colours: a Qt widget that hosts a control paints it in its own palette
// (set on it, inherited from a parent or from a style sheet) and in its own state (disabled).
// Scopes nest; the innermost one applies.
class TPaletteScope {
 public:
  TPaletteScope(const QPalette& palette, QPalette::ColorGroup group);
  ~TPaletteScope();
  TPaletteScope(const TPaletteScope&) = delete;
  TPaletteScope& operator=(const TPaletteScope&) = delete;

  QColor Color(QPalette::ColorRole role) const { return FPalette.color(FGroup, role); }

 private:
  const TPaletteScope* FOuter;
  QPalette FPalette;
  QPalette::ColorGroup FGroup;
};

QRgb ToQRgb(TColor c);
QColor ToQColor(TColor c);
TColor FromQRgb(QRgb rgb);

}  // namespace platform
