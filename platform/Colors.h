// Conversions between TColor and Qt colours; system colours resolve through the current palette.
#pragma once

#include <QColor>
#include <QRgb>

#include "platform/Types.h"

namespace platform {

// The plain colour (0x00BBGGRR) that c stands for right now. System colours are looked up in
// the application's current palette: button face, button shadow (dark), button highlight
// (light) and window text; without an application they take fixed values.
TColor ColorToRGB(TColor c);

QRgb ToQRgb(TColor c);
QColor ToQColor(TColor c);
TColor FromQRgb(QRgb rgb);

}  // namespace platform
