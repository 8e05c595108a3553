// The viewer's window as assistive technologies read it: the view is named after the frame it
// shows after each step, the slider is the window's slider, and the close button keeps its name.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "tests/support/Listening.h"
#include "tests/viewer/ViewerFixture.h"
#include "platform/qt/QtWidget.h"

namespace {

using viewer::Form1;

class ViewerAccessibility : public viewertest::ViewerTest {};

using testsupport::Listening;

QString Text(const platform::TControl& control, QAccessible::Text t) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::QtWidget(control));
  return iface != nullptr ? iface->text(t) : QStringLiteral("(no interface)");
}

// Read with no assistive technology listening, and by one that starts listening mid-jog,
// which finds Qt's own widgets named after the frame on show too.
TEST_F(ViewerAccessibility, ViewIsNamedAfterTheFrameItShows) {
  WriteFrames();
  CreateWindow();
  Tick();
  EXPECT_EQ(Text(*Form1->ImgVue, QAccessible::Name), "Image 1 sur 8");
  viewer::FrameStep = +1;
  Tick(2);
  EXPECT_EQ(Text(*Form1->ImgVue, QAccessible::Name), "Image 3 sur 8");
  EXPECT_EQ(Text(*Form1->BitBtn1, QAccessible::Description), "Image 3 sur 8");
  Tick(9);  // held at the last frame
  EXPECT_EQ(Text(*Form1->ImgVue, QAccessible::Name), "Image 8 sur 8");
  const Listening reader;
  EXPECT_EQ(platform::QtWidget(*Form1->ImgVue)->accessibleName(), "Image 8 sur 8");
  EXPECT_EQ(platform::QtWidget(*Form1->BitBtn1)->accessibleDescription(), "Image 8 sur 8, dernière image");
  EXPECT_EQ(Text(*Form1->BitBtn1, QAccessible::Name), "Fermer");
}

TEST_F(ViewerAccessibility, SliderAndCloseButtonKeepTheirRolesAndNames) {
  WriteFrames();
  CreateWindow();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(platform::QtWidget(*Form1->NewTrackBar1));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::Slider);
  ASSERT_NE(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 3);
  EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), 0);
  EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 6);
  EXPECT_EQ(Text(*Form1->NewTrackBar1, QAccessible::Description),
            "L avance, J recule, K arrête ; maintenir Haut ou Bas pour avancer ou reculer, Maj ou Page haut ou Page "
            "bas pour aller plus vite");
  EXPECT_EQ(Text(*Form1->BitBtn1, QAccessible::Name), "Fermer");
  EXPECT_EQ(Text(*Form1, QAccessible::Name), "Zooming");
  // Spoken with the window's name when it opens.
  EXPECT_EQ(Text(*Form1, QAccessible::Description),
            "Visionneuse de zoom : L avance, J recule, plus vite à chaque appui, K arrête ; Gauche ou Droite : une "
            "image ; Début ou Fin : la première ou la dernière ; maintenir Haut ou Bas, avec Maj ou Page haut ou Page "
            "bas pour aller plus vite");
}

// A value set from an assistive technology holds the jog there, stepping as a thumb held
// there does, until the centre is set; the value always reads where the jog stands.
TEST_F(ViewerAccessibility, ASetValueHoldsTheJogUntilTheCentreIsSet) {
  WriteFrames();
  CreateWindow();
  Tick();
  QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(platform::QtWidget(*Form1->NewTrackBar1))->valueInterface();
  ASSERT_NE(value, nullptr);
  value->setCurrentValue(4);
  EXPECT_EQ(viewer::FrameStep, +1);
  EXPECT_EQ(Form1->Timer1->Interval(), 700u);
  Tick(2);
  EXPECT_EQ(viewer::FrameIndex, 3) << "the held jog steps";
  EXPECT_EQ(value->currentValue().toInt(), 4);
  value->setCurrentValue(value->currentValue().toDouble() + 1);  // Increase
  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
  value->setCurrentValue(2);  // to the other side, still held
  EXPECT_EQ(viewer::FrameStep, -1);
  Tick();
  EXPECT_EQ(viewer::FrameIndex, 2);
  value->setCurrentValue(3);
  EXPECT_EQ(viewer::FrameStep, 0);
  EXPECT_FALSE(Form1->NewTrackBar1->Dragging());
  Tick(2);
  EXPECT_EQ(viewer::FrameIndex, 2) << "the centre stops the jog";
  EXPECT_EQ(value->currentValue().toInt(), 3);
}

// The frames a jog shows are announced at the announcer's pace, the frame at its end at once;
// the close button, which keeps the focus, describes the frame on show.
TEST_F(ViewerAccessibility, AJogAnnouncesItsFramesAndTheFrameItEndsOn) {
  const Listening reader;
  ASSERT_TRUE(QAccessible::isActive());
  WriteFrames();
  CreateWindow();
  Tick();
  platform::TAnnouncer* announcer = Form1->Announcer();
  ASSERT_NE(announcer, nullptr);
  EXPECT_EQ(announcer->Said(), "") << "the first frame is announced over the window's introduction";
  EXPECT_EQ(Text(*Form1->BitBtn1, QAccessible::Description), "Image 1 sur 8, première image");
  ASSERT_TRUE(Form1->NewTrackBar1->DragTo(6));
  Tick();
  EXPECT_EQ(announcer->Said(), "Image 2 sur 8");
  Tick(6);  // faster than the announcer's pace: the newest waits
  EXPECT_EQ(announcer->Said(), "Image 2 sur 8");
  EXPECT_EQ(announcer->Waiting(), "Image 8 sur 8, dernière image");
  Form1->NewTrackBar1->EndDrag();
  EXPECT_EQ(announcer->Said(), "Image 8 sur 8, dernière image");
  EXPECT_EQ(announcer->Waiting(), "");
  EXPECT_EQ(Text(*Form1->BitBtn1, QAccessible::Description), "Image 8 sur 8, dernière image");
}

}  // namespace
