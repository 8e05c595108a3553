// The main window as its definition builds it: the window's settings, every control with its
// place and settings, the slider's configuration and the keyboard.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/qt/QtColors.h"
#include "platform/qt/QtPaint.h"
#include "viewer/Pictures.h"
#include "tests/support/Settle.h"
#include "tests/viewer/ViewerFixture.h"
#include "platform/qt/QtWidget.h"

namespace viewertest {
namespace {

using viewer::Form1;

TEST_F(ViewerTest, WindowIsFixedSizeAndCaptionedZooming) {
  WriteFrames();
  CreateWindow();
  QWidget* w = platform::QtWidget(*Form1);
  EXPECT_EQ(Form1->Name(), "Form1");
  EXPECT_EQ(Form1->Caption(), "Zooming");
  EXPECT_EQ(w->windowTitle(), "Zooming");
  EXPECT_EQ(Form1->Left(), 255);
  EXPECT_EQ(Form1->Top(), 135);
  EXPECT_EQ(Form1->ClientWidth(), 600);
  EXPECT_EQ(Form1->ClientHeight(), 371);
  // QWidget::size leaves out the window frame, so it has to equal the client size and not a larger
  // outer size.
  EXPECT_EQ(w->size(), QSize(600, 371));
  EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the window cannot be resized";
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(Form1->Color(), platform::clBtnFace);
  EXPECT_EQ(Form1->Font(), (platform::TFont{"MS Sans Serif", -11, platform::clWindowText, false}));
  EXPECT_FALSE(w->windowIcon().isNull());
}

// Position and size in the form's client coordinates. The name both finds the control and becomes
// the test's name suffix, so it has to be unique and made of characters GoogleTest accepts there.
struct Place {
  const char* name;
  int left, top, width, height;
};

// Searches the form's controls in order and returns the first match, or nullptr when none has the
// name. It reads Form1, so the window must have been created first. The frame holders have empty
// names, so an empty name cannot pick out a particular one.
platform::TControl* ControlNamed(const std::string& name) {
  for (platform::TControl* c : Form1->Controls()) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

class ControlPlace : public ViewerTest, public testing::WithParamInterface<Place> {};

TEST_P(ControlPlace, StandsWhereTheDefinitionPutsIt) {
  WriteFrames();
  CreateWindow();
  const Place& p = GetParam();
  platform::TControl* c = ControlNamed(p.name);
  // Fatal, because the checks below dereference the control.
  ASSERT_NE(c, nullptr) << p.name;
  EXPECT_EQ(c->Parent(), Form1);
  EXPECT_EQ(c->Owner(), Form1);
  EXPECT_TRUE(c->Visible());
  // QRect takes a corner and a size, not two corners: Label1 covers x 38 to 48 and y 64 to 83.
  const QRect expected(p.left, p.top, p.width, p.height);
  EXPECT_EQ(QRect(c->Left(), c->Top(), c->Width(), c->Height()), expected);
  // A widget's geometry is relative to its parent widget, so this also fails if the widget sits
  // inside something that is itself offset from the form's client area.
  EXPECT_EQ(platform::QtWidget(*c)->geometry(), expected) << "the widget in client coordinates";
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlPlace,
                         testing::Values(Place{"Label1", 38, 64, 11, 20}, Place{"ImgVue", 96, 16, 500, 340},
                                         Place{"Label2", 40, 240, 7, 20}, Place{"Label3", 72, 152, 11, 20},
                                         Place{"Shape1", 1, 64, 89, 193},
                                         Place{"NewTrackBar1", 18, 90, 50, 151},
                                         Place{"BitBtn1", 8, 288, 75, 25}),
                         [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, ControlsAreCreatedInDefinitionOrderThenTheFrames) {
  WriteFrames();
  CreateWindow();
  std::vector<std::string> owned;
  for (platform::TComponent* c : Form1->Components()) owned.push_back(c->Name());
  // The seven placed controls and Timer1 fill indexes 0 to 7; the eight unnamed frame holders
  // follow at 8 to 15.
  const std::vector<std::string> expected{"Label1", "ImgVue", "Label2", "Label3", "Shape1", "NewTrackBar1",
                                          "BitBtn1", "Timer1", "", "", "", "", "", "", "", ""};
  EXPECT_EQ(owned, expected);
  for (int i = 1; i <= 8; ++i) {
    // Frames counts from 1 while Components counts from 0: frame 1 is at index 8 and frame 8 at
    // index 15.
    EXPECT_EQ(Form1->Components()[7 + i], viewer::Frames[i]) << i;
  }

  // The widgets stack in the same order, so the later ones paint on top.
  std::vector<QWidget*> stacked;
  // Qt keeps a widget's children in stacking order, the last one on top. The list can also hold
  // objects that are not widgets, which the cast filters out. Hidden widgets stay in it.
  for (QObject* o : platform::QtWidget(*Form1)->children()) {
    if (auto* w = qobject_cast<QWidget*>(o)) stacked.push_back(w);
  }
  std::vector<QWidget*> controls;
  for (platform::TControl* c : Form1->Controls()) controls.push_back(platform::QtWidget(*c));
  // Compares the pointers in sequence, so an extra child widget under the form fails this as
  // surely as a wrong order does.
  EXPECT_EQ(stacked, controls);
}

TEST_F(ViewerTest, LabelsShapeViewButtonAndTimerSettings) {
  WriteFrames();
  // The timer is left running here because its enabled state is checked below.
  CreateWindow(/*timerRuns=*/true);
  const platform::TFont sign{"MS Sans Serif", -16, platform::clWindowText, true};
  EXPECT_EQ(Form1->Label1->Caption(), "+");
  EXPECT_EQ(Form1->Label2->Caption(), "-");
  EXPECT_EQ(Form1->Label3->Caption(), "0");
  for (platform::TLabel* l : {Form1->Label1, Form1->Label2, Form1->Label3}) EXPECT_EQ(l->Font(), sign);

  EXPECT_EQ(Form1->Shape1->Pen().Color, platform::clBlack);
  EXPECT_EQ(Form1->Shape1->Pen().Width, 1);
  EXPECT_EQ(Form1->Shape1->Brush().Style, platform::bsClear);

  EXPECT_EQ(Form1->BitBtn1->Kind(), platform::bkClose);
  // The ampersand marks F as the button's mnemonic, which the F and AltF keyboard cases rely on.
  EXPECT_EQ(Form1->BitBtn1->Caption(), "&Fermer");
  EXPECT_EQ(Form1->BitBtn1->TabOrder(), 1);

  EXPECT_EQ(Form1->Timer1->Interval(), 500u);
  EXPECT_TRUE(Form1->Timer1->Enabled());

  // The holders belong to the form but stay hidden: they only store pictures, which the user sees
  // through ImgVue. Their 500 by 340 size equals that of ImgVue.
  for (int i = 1; i <= 8; ++i) {
    platform::TImage* f = viewer::Frames[i];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Parent(), Form1);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->Width(), 500);
    EXPECT_EQ(f->Height(), 340);
  }
}

TEST_F(ViewerTest, SliderIsConfiguredAsTheJogControl) {
  WriteFrames();
  CreateWindow();
  slider::TNewTrackBar* s = Form1->NewTrackBar1;
  EXPECT_EQ(s->Name(), "NewTrackBar1");
  EXPECT_EQ(s->Orientation(), slider::trVertical);
  // Positions run from 0 to 6, which puts the jog's rest position, 3, exactly in the middle with
  // three steps each way.
  EXPECT_EQ(s->Range(), 6);
  EXPECT_EQ(s->Scale(), 20);
  EXPECT_TRUE(s->ScaleRound());
  EXPECT_EQ(s->BevelOuter(), platform::bvNone);
  EXPECT_EQ(s->BevelInner(), platform::bvNone);
  EXPECT_EQ(s->BackColor(), platform::clBtnFace);
  EXPECT_EQ(s->ScaleColor(), platform::clBtnShadow);
  EXPECT_EQ(s->Version(), "1.21  Quorvex");
  // Only moving and releasing have handlers: a move sets the stepping and a release springs the
  // jog back. The other two events must stay unassigned.
  EXPECT_TRUE(static_cast<bool>(s->OnCurseurMove()));
  EXPECT_TRUE(static_cast<bool>(s->OnCurseurUp()));
  EXPECT_FALSE(static_cast<bool>(s->OnCurseurDown()));
  EXPECT_FALSE(static_cast<bool>(s->OnCurseurClick()));

  platform::TBitmap& glyph = s->Glyph();
  EXPECT_EQ(glyph.Width(), 32);
  EXPECT_EQ(glyph.Height(), 41);
  EXPECT_EQ(glyph.PixelFormat(), platform::pf15bit);
  // Row 40 is the last of the 41 rows and holds nothing but the key colour.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(glyph.Canvas().Pixel(x, 40), viewer::kGripOlive) << x;
  EXPECT_EQ(s->ThumbBitmap().Width(), 32);
  EXPECT_EQ(s->ThumbBitmap().Height(), 41) << "the key row is kept";
  // The olive background becomes the control's background colour.
  EXPECT_EQ(platform::FromQRgb(platform::ToQImage(s->ThumbBitmap()).pixel(0, 0)),
            platform::ColorToRGB(platform::clBtnFace));
  // The thumb is 40 high, one row less than its bitmap, which still includes the key row.
  EXPECT_EQ(s->Thumb()->Width(), 32);
  EXPECT_EQ(s->Thumb()->Height(), 40);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool closes;
};

class Keyboard : public ViewerTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keyboard, CloseButtonHasTheFocusAndTakesItsKeys) {
  WriteFrames();
  CreateWindow();
  // A fatal failure inside a helper only leaves that helper; the wrapper makes the test stop as
  // well. The window has to be on show before a control can hold the keyboard focus.
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  QWidget* window = platform::QtWidget(*Form1);
  ASSERT_EQ(QApplication::focusWidget(), platform::QtWidget(*Form1->BitBtn1));

  // The key goes to the window rather than straight to the button, so focus and shortcut handling
  // decide what receives it.
  QTest::keyClick(window->windowHandle(), GetParam().key, GetParam().modifiers);
  if (GetParam().closes) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000));
  } else {
    // A key that clicks the button holds it down for the click's animation, then closes.
    auto* button = qobject_cast<QAbstractButton*>(platform::QtWidget(*Form1->BitBtn1));
    ASSERT_NE(button, nullptr);
    // Staying open can only be judged once a possible click has run its course. Checking
    // visibility straight after the key would pass even for a key that closes the window a moment
    // later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isDown(); }, 3000));
    testing_support::Settle();
    EXPECT_TRUE(window->isVisible());
  }
  // Leaves no window on show for the cases that do not close it, or when an expected close did not
  // come.
  window->hide();
}

// Return and Enter are separate Qt keys, so each has its own row. F closes with or without Alt,
// while Escape leaves the window open even though the button's kind is bkClose.
INSTANTIATE_TEST_SUITE_P(
    Keys, Keyboard,
    testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                    KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                    KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, true},
                    KeyCase{"F", Qt::Key_F, Qt::NoModifier, true},
                    KeyCase{"AltF", Qt::Key_F, Qt::AltModifier, true},
                    KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, false},
                    KeyCase{"OtherLetter", Qt::Key_G, Qt::NoModifier, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, ClickingTheCloseButtonClosesTheWindow) {
  WriteFrames();
  CreateWindow();
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  QWidget* window = platform::QtWidget(*Form1);
  QWidget* button = platform::QtWidget(*Form1->BitBtn1);
  // The click is sent to the window at the button's middle: (37, 12) in the button, which stands
  // at (8, 288), becomes (45, 300). Another widget covering that point would receive the click
  // instead and the test would fail.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    button->mapTo(window, QPoint(37, 12)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000));
  window->hide();
}

}  // namespace
}  // namespace viewertest
