// What the tests of the slider control share: its thumb glyph, the control shown on a host
// window, and a recorder of the events it fires.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/TestHost.h"

namespace testing_support {

// A 32 × 41 glyph: a red picture over a blue key row, so the thumb is a red 32 × 40 block.
inline std::unique_ptr<platform::TBitmap> ThumbGlyph() {
  auto b = std::make_unique<platform::TBitmap>(32, 41);
  b->Canvas().Brush().Color = platform::clRed;
  b->Canvas().FillRect({0, 0, 32, 40});
  b->Canvas().Brush().Color = platform::clBlue;
  b->Canvas().FillRect({0, 40, 32, 41});
  return b;
}

// A slider on a shown host window, so that its repaint requests turn into paints.
struct SliderOnHost {
  SliderOnHost() : slider(std::make_unique<slider::TNewTrackBar>(nullptr)) { slider->SetParent(&host); }

  // The viewer's slider before its size is set: no bevel, at (10, 10), the 32 × 40 thumb of
  // ThumbGlyph, Range 6.
  void LikeTheViewers() {
    slider->SetBevelOuter(platform::bvNone);
    slider->SetLeft(10);
    slider->SetTop(10);
    slider->SetGlyph(*ThumbGlyph());
    slider->SetRange(6);
  }

  TestHost host;
  std::unique_ptr<slider::TNewTrackBar> slider;
};

// Records a slider's events in the order they fire, as "Down L", "Move 4", "Click" and "Up L",
// with whether the slider was dragging at each; each must come from the slider itself.
class EventRecorder {
 public:
  explicit EventRecorder(slider::TNewTrackBar& s) : FSlider(&s) {
    using platform::TMouseButton;
    using platform::TObject;
    s.SetOnCurseurDown([this](TObject* o, TMouseButton b) { Record(o, std::string("Down ") + NameOf(b)); });
    s.SetOnCurseurUp([this](TObject* o, TMouseButton b) { Record(o, std::string("Up ") + NameOf(b)); });
    s.SetOnCurseurMove([this](TObject* o, platform::Word p) { Record(o, "Move " + std::to_string(p)); });
    s.SetOnCurseurClick([this](TObject* o) { Record(o, "Click"); });
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  std::vector<std::string> log;
  std::vector<bool> draggingAt;  // Dragging when each event fired

 private:
  static const char* NameOf(platform::TMouseButton b) {
    switch (b) {
      case platform::mbLeft:
        return "L";
      case platform::mbRight:
        return "R";
      case platform::mbMiddle:
        return "M";
    }
    return "?";
  }

  void Record(platform::TObject* sender, const std::string& what) {
    EXPECT_EQ(sender, FSlider) << what;
    log.push_back(what);
    draggingAt.push_back(FSlider->Dragging());
  }

  slider::TNewTrackBar* FSlider;
};

}  // namespace testing_support
