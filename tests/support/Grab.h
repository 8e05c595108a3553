// Test helpers on Qt: pixel reads of rendered controls and real mouse input sent through Qt's
// window routing; the host window is TestHost's.
#pragma once

#include <QImage>
#include <QPoint>
#include <Qt>

#include "platform/core/Controls.h"
#include "tests/support/TestHost.h"

namespace testing_support {

// Renders the control as it stands now, children included, at one device pixel per pixel.
QImage Render(const platform::TControl& control);
// The plain colour of a pixel of a rendered image (0x00BBGGRR), or clInvalidColor outside.
platform::TColor PixelOf(const QImage& image, int x, int y);

// Mouse input through the top-level window, so Qt's routing and pointer grab apply.
// Positions are in the given control's own coordinates.
void Press(const platform::TControl& c, QPoint at, Qt::MouseButton b = Qt::LeftButton);
void Release(const platform::TControl& c, QPoint at, Qt::MouseButton b = Qt::LeftButton);
void Move(const platform::TControl& c, QPoint at, Qt::MouseButtons held = Qt::LeftButton);
void DoubleClick(const platform::TControl& c, QPoint at);

}  // namespace testing_support
