// Test helpers: a top-level host window for controls, pixel reads of rendered controls, and
// real mouse input sent through Qt's window routing.
#pragma once

#include <QImage>
#include <QPoint>
#include <Qt>

#include "platform/core/Controls.h"

namespace testing_support {

// The system colours under the Fusion palette that the tests run with.
inline constexpr platform::TColor kFace = 0xEFEFEF;    // button face
inline constexpr platform::TColor kShadow = 0x9F9F9F;  // button shadow
inline constexpr platform::TColor kLight = 0xFFFFFF;   // button highlight

// A shown top-level window at a fixed size to put controls on.
class TestHost : public platform::TWinControl {
 public:
  explicit TestHost(int width = 300, int height = 300);
  ~TestHost() override;

 protected:
  void UpdateWidget() override;
  void PaintControl(platform::TPaintPeer& peer) override;
};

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
