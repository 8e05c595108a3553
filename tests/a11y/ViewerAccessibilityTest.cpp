// The viewer's window as assistive technologies read it: the view is named after the frame it
// shows after each step, the slider is the window's slider, and the close button keeps its name.
#include <gtest/gtest.h>

#include <QAccessible>

#include "tests/viewer/ViewerFixture.h"

namespace {

using viewer::Form1;

class ViewerAccessibility : public viewertest::ViewerTest {};

QString Text(const platform::TControl& control, QAccessible::Text t) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control.Widget());
  return iface != nullptr ? iface->text(t) : QStringLiteral("(no interface)");
}

TEST_F(ViewerAccessibility, ViewIsNamedAfterTheFrameItShows) {
  WriteFrames();
  CreateWindow();
  Tick();
  EXPECT_EQ(Text(*Form1->ImgVue, QAccessible::Name), "Image 1 sur 8");
  viewer::FrameStep = +1;
  Tick(2);
  EXPECT_EQ(Text(*Form1->ImgVue, QAccessible::Name), "Image 3 sur 8");
  Tick(9);  // held at the last frame
  EXPECT_EQ(Text(*Form1->ImgVue, QAccessible::Name), "Image 8 sur 8");
}

TEST_F(ViewerAccessibility, SliderAndCloseButtonKeepTheirRolesAndNames) {
  WriteFrames();
  CreateWindow();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Form1->NewTrackBar1->Widget());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::Slider);
  // The jog springs back whatever value is set: none is offered, and the keys are described.
  EXPECT_EQ(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->text(QAccessible::Value), "3");
  EXPECT_EQ(Text(*Form1->NewTrackBar1, QAccessible::Description),
            "Maintenir Haut ou Bas pour avancer ou reculer ; Maj pour aller plus vite, Page haut ou Page bas pour "
            "aller au plus vite");
  EXPECT_EQ(Text(*Form1->BitBtn1, QAccessible::Name), "Fermer");
  EXPECT_EQ(Text(*Form1, QAccessible::Name), "Zooming");
}

}  // namespace
