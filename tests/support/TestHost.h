// A top-level window for the tests to put controls on, whichever toolkit shows it (Grab.cpp on
// Qt, FakeToolkit.cpp on the fake one), and the desktop scheme's colours the tests run with.
#pragma once

#include "platform/core/Controls.h"

namespace testing_support {

// The system colours the tests run with: Qt's Fusion palette, which is also the fake backend's
// light scheme.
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

}  // namespace testing_support
