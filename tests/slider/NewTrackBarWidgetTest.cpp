// The slider as a plain Qt widget: it paints as the control does, reports the thumb's mouse
// activity as signals in the order it happens, keeps its properties within the control's
// types and rules, and fits a Qt layout.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "slider/NewTrackBarWidget.h"
#include "slider/UNewTrackBar.h"
#include "tests/slider/WidgetFixture.h"
#include "tests/support/Grab.h"

namespace {

using namespace platform;
using slider::NewTrackBarWidget;
using slider::TNewTrackBar;
using testing_support::kFace;
using testing_support::kShadow;
using testing_support::PixelOf;
using testing_support::Render;
using testing_support::Grip;
using testing_support::RenderWidget;
using testing_support::Settle;
using testing_support::TestHost;
using testing_support::WidgetHost;

// The same picture as a bitmap of the component layer, pixel by pixel.
std::unique_ptr<TBitmap> AsBitmap(const QImage& image) {
  // PixelOf turns each Qt pixel into the component layer's colour value, so a later mismatch comes
  // from the painting and not from the input pictures. A null QImage has size 0 × 0: the loops do
  // nothing and the result is an empty bitmap.
  auto b = std::make_unique<TBitmap>(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) b->Canvas().SetPixel(x, y, testing_support::PixelOf(image, x, y));
  }
  return b;
}

// Which thumb both sides get. Default hands the widget's built-in picture to the control, Grip
// gives both the fixture's picture, and Empty gives both a picture with no pixels.
enum class Glyph { Default, Grip, Empty };

// Settings applied in the same order to the widget and to a control.
struct LookRow {
  const char* name;
  Qt::Orientation orientation;
  int width, height;
  Glyph glyph;
  // These are cast to Word and Byte for the control but passed as int to the widget. Keep range
  // and position within 0 to 65535 and scale within 0 to 255, or the cast wraps the control's
  // value while the widget caps its own.
  int range, position, scale;
  bool scaleRound;
  TColor back, scaleColor;  // clInvalidColor: left at the default
};

class SameLook : public testing::TestWithParam<LookRow> {};

// Widget and control are built apart, given the same settings step by step, then rendered and
// compared. A setting added to one side needs its twin on the other, or the pictures differ for a
// reason that has nothing to do with painting.
TEST_P(SameLook, WidgetPaintsAsTheControlOfTheSameSize) {
  const LookRow& r = GetParam();
  WidgetHost qt;
  NewTrackBarWidget& w = *qt.widget;
  TestHost host;
  // Declared after host, so it is destroyed before the parent it sits in.
  auto control = std::make_unique<TNewTrackBar>(nullptr);
  control->SetParent(&host);
  control->SetLeft(10);
  control->SetTop(10);

  if (r.orientation == Qt::Horizontal) {
    w.setOrientation(Qt::Horizontal);
    control->SetOrientation(slider::trHorizontal);
  }
  // The size is set after the orientation on both sides, so whatever size a turn leaves behind,
  // both end at the row's width and height.
  w.resize(r.width, r.height);
  control->SetWidth(r.width);
  control->SetHeight(r.height);
  if (r.glyph == Glyph::Grip) {
    w.setGlyph(Grip());
    // The bitmap AsBitmap returns is a temporary that lives only to the end of this statement.
    control->SetGlyph(*AsBitmap(Grip()));
  } else if (r.glyph == Glyph::Empty) {
    w.setGlyph(QImage());
    control->SetGlyph(TBitmap());
  } else {
    // The widget's own default thumb, which a bare control does not have.
    control->SetGlyph(*AsBitmap(w.glyph()));
  }
  // Range comes before position, because a position is capped at the range and a later range
  // change rescales it. For the viewer row, 6 then 3 leaves 3; a 3 set under a range of 100 would
  // be rescaled to 3 × 6 / 100 instead.
  w.setRange(r.range);
  control->SetRange(static_cast<Word>(r.range));
  w.setPosition(r.position);
  control->SetPosition(static_cast<Word>(r.position));
  w.setScale(r.scale);
  control->SetScale(static_cast<Byte>(r.scale));
  w.setScaleRound(r.scaleRound);
  control->SetScaleRound(r.scaleRound);
  // Rows that keep clInvalidColor call neither setter, so they also check that the two sides start
  // from the same default colours.
  if (r.back != clInvalidColor) {
    w.setBackColor(QColor(GetRValue(r.back), GetGValue(r.back), GetBValue(r.back)));
    control->SetBackColor(r.back);
  }
  if (r.scaleColor != clInvalidColor) {
    w.setScaleColor(QColor(GetRValue(r.scaleColor), GetGValue(r.scaleColor), GetBValue(r.scaleColor)));
    control->SetScaleColor(r.scaleColor);
  }
  Settle();

  const QImage expected = Render(*control);
  const QImage actual = RenderWidget(w);
  // Checked first and fatally, so a wrong size is reported as such. The image comparison below
  // would fail for it too, but without saying why.
  ASSERT_EQ(actual.size(), QSize(r.width, r.height));
  EXPECT_EQ(actual, expected);
  // The picture is the slider's, not a blank one: the thumb's ground took the background.
  if (r.glyph == Glyph::Grip) {
    const TColor back = r.back == clInvalidColor ? kFace : r.back;
    // One pixel in from the thumb's top left corner, where the grip has its background key. In the
    // viewer row the thumb stands at (9, 56), so the pixel is (10, 57). The place is taken from
    // the control, but the pixel is read from the widget's picture.
    const int x = control->Thumb()->Left() + 1;
    const int y = control->Thumb()->Top() + 1;
    EXPECT_EQ(PixelOf(actual, x, y), back);
  }
}

constexpr TColor kDefault = clInvalidColor;

// The last argument makes each case name from the row's name, so names must be unique and use only
// letters, digits and underscores. The rows of the other suites follow the same rule.
INSTANTIATE_TEST_SUITE_P(
    NewTrackBarWidget, SameLook,
    testing::Values(
        LookRow{"new_slider", Qt::Vertical, 50, 185, Glyph::Default, 100, 15, 20, true, kDefault, kDefault},
        LookRow{"viewer_slider", Qt::Vertical, 50, 151, Glyph::Grip, 6, 3, 20, true, kDefault, kDefault},
        LookRow{"horizontal", Qt::Horizontal, 185, 50, Glyph::Grip, 6, 5, 10, true, kDefault, kDefault},
        LookRow{"odd_scale_unstretched", Qt::Vertical, 60, 240, Glyph::Grip, 100, 40, 21, false, kDefault, kDefault},
        LookRow{"own_colours", Qt::Vertical, 50, 185, Glyph::Grip, 10, 2, 2, true, RGBColor(0, 128, 128),
                RGBColor(255, 0, 0)},
        LookRow{"empty_glyph_no_thumb", Qt::Vertical, 50, 185, Glyph::Empty, 6, 3, 20, true, kDefault, kDefault},
        LookRow{"too_short_for_its_thumb", Qt::Vertical, 50, 40, Glyph::Grip, 6, 3, 20, true, kDefault, kDefault}),
    [](const testing::TestParamInfo<LookRow>& info) { return info.param.name; });

// Real mouse input through the window, with every signal recorded in order.
class Signals : public testing::Test {
 protected:
  // Recording starts after the slider has its range of 6 and position of 3, so the setup's own
  // changes stay out of the log and each test begins with an empty one.
  Signals() {
    testing_support::LikeTheViewers(w);
    testing_support::RecordSignals(w, log);
    Settle();
  }

  // Positions on the slider, sent to the window as a user's pointer would be.
  QWindow* Window() { return qt.window.windowHandle(); }
  // Input goes to the window, which expects its own coordinates, so slider positions are mapped
  // first. Qt then finds the child under the pointer itself, whether thumb or slider, as with a
  // real mouse.
  QPoint At(int x, int y) { return w.mapTo(&qt.window, QPoint(x, y)); }
  void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(Window(), b, {}, At(x, y)); }
  void MoveTo(int x, int y) { QTest::mouseMove(Window(), At(x, y)); }
  void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(Window(), b, {}, At(x, y)); }

  using Log = std::vector<std::string>;
  WidgetHost qt;
  // Bound to the widget inside qt, so qt has to be declared before it.
  NewTrackBarWidget& w = *qt.widget;
  Log log;
};

// The press logs "down L" alone: taking hold of the thumb off its middle does not shift the value.
// A move that changes the value logs "position" and then "move"; one that does not logs only
// "move".
TEST_F(Signals, DragReportsEachMoveAfterTheValueAndClicksBeforeTheRelease) {
  Press(25, 90);  // low on the thumb
  MoveTo(25, 51);  // value 4
  MoveTo(25, 20);  // above the track: value 6
  MoveTo(25, 26);  // still 6: a move, and no change of the value
  Release(25, 26);  // on the thumb, which now sits at the top
  EXPECT_EQ(log, (Log{"down L", "position 4", "move 4", "position 6", "move 6", "move 6", "click", "up L"}));
  EXPECT_EQ(w.position(), 6);
}

// At x 45 the pointer is right of the thumb, yet the second move is still reported, so the drag
// goes on away from the thumb. Only the place of the release decides that there is no "click".
TEST_F(Signals, ReleaseAwayFromTheThumbIsNoClick) {
  Press(25, 76);
  MoveTo(25, 126);  // value 0: the thumb moves to the bottom, x 9 to 40
  MoveTo(45, 140);
  Release(45, 140);
  EXPECT_EQ(log, (Log{"down L", "position 0", "move 0", "move 0", "up L"}));
}

TEST_F(Signals, LostGrabEndsTheDragWithAnUpAndNoClick) {
  Press(25, 76);
  MoveTo(25, 101);
  // Hiding the window takes the mouse away in mid-drag. The "up L" in the log comes from this, as
  // no release has been sent yet.
  qt.window.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (Log{"down L", "position 2", "move 2", "up L"}));
  // The button's own release, when it comes, ends nothing a second time.
  qt.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&qt.window));
  Release(25, 101);
  // The same four entries as above: the late release added neither an "up" nor a "click".
  EXPECT_EQ(log.size(), 4u);
}

// The move to y 30 would change the value in a left-button drag; here it logs nothing. Releasing
// back on the thumb shows that the missing "click" is due to the button and not to the place.
TEST_F(Signals, RightButtonReportsDownAndUpAndDragsNothing) {
  Press(25, 76, Qt::RightButton);
  MoveTo(25, 30);
  MoveTo(25, 76);  // back on the thumb
  Release(25, 76, Qt::RightButton);
  EXPECT_EQ(log, (Log{"down R", "up R"}));
  EXPECT_EQ(w.position(), 3);
}

TEST_F(Signals, CodeChangesReportTheValueAndNoEvent) {
  w.setPosition(5);
  w.setPosition(5);
  w.setPosition(200);  // capped at the range 6
  w.setRange(12);      // the value is rescaled: 6 × 12 / 6
  w.setScale(4);       // leaves the value alone
  EXPECT_EQ(log, (Log{"position 5", "position 6", "position 12"}));
}

// A property written through setProperty, and what the slider reads back after it.
struct PropertyRow {
  const char* name;
  // Written in this order, which matters: a position is capped by the range in force when it is
  // written, so rows that need a certain range put it first.
  std::vector<std::pair<const char*, QVariant>> writes;
  const char* read;
  QVariant expected;
};

class Properties : public testing::TestWithParam<PropertyRow> {};

TEST_P(Properties, WriteKeepsTheValueWithinTheControlsTypesAndRules) {
  const PropertyRow& r = GetParam();
  NewTrackBarWidget w;
  // setProperty returns true for a declared property even if the setter adjusts the value. For an
  // unknown name it returns false and quietly adds a dynamic property, so this check catches a
  // misspelt row.
  for (const auto& [property, value] : r.writes) EXPECT_TRUE(w.setProperty(property, value)) << property;
  EXPECT_EQ(w.property(r.read), r.expected);
}

// The out-of-range values are chosen so that wrapping would show: 70000 cut to 16 bits is 4464,
// and 256 cut to 8 bits is 0. Limits seen here are 5 to 65535 for range and 2 to 255 for scale.
// The invalid colour row first writes another colour, so that going back to the default is a
// visible change.
INSTANTIATE_TEST_SUITE_P(
    NewTrackBarWidget, Properties,
    testing::Values(
        PropertyRow{"negative_range_is_the_least", {{"range", -1}}, "range", 5},
        PropertyRow{"range_past_a_word_is_the_most_not_wrapped", {{"range", 70000}}, "range", 65535},
        PropertyRow{"range_rescales_the_position", {{"range", 6}}, "position", 1},
        PropertyRow{"position_capped_at_range", {{"range", 6}, {"position", 200}}, "position", 6},
        PropertyRow{"negative_position_is_zero", {{"position", -4}}, "position", 0},
        PropertyRow{"position_past_a_word_not_wrapped", {{"range", 65535}, {"position", 70000}}, "position", 65535},
        PropertyRow{"scale_past_a_byte_is_255_not_wrapped", {{"scale", 256}}, "scale", 255},
        PropertyRow{"negative_scale_is_the_least", {{"scale", -3}}, "scale", 2},
        PropertyRow{"scale_one_is_two", {{"scale", 1}}, "scale", 2},
        PropertyRow{"scale_round_off", {{"scaleRound", false}}, "scaleRound", false},
        PropertyRow{"orientation", {{"orientation", QVariant::fromValue(Qt::Horizontal)}}, "orientation",
                    QVariant::fromValue(Qt::Horizontal)},
        PropertyRow{"back_colour", {{"backColor", QColor(10, 20, 30)}}, "backColor", QColor(10, 20, 30)},
        PropertyRow{"scale_colour", {{"scaleColor", QColor(200, 0, 0)}}, "scaleColor", QColor(200, 0, 0)},
        PropertyRow{"invalid_back_colour_is_the_button_face",
                    {{"backColor", QColor(10, 20, 30)}, {"backColor", QColor()}},
                    "backColor",
                    QColor(0xEF, 0xEF, 0xEF)},
        PropertyRow{"new_slider_scale_colour_is_the_button_shadow", {}, "scaleColor", QColor(0x9F, 0x9F, 0x9F)},
        PropertyRow{"glyph", {{"glyph", Grip()}}, "glyph", Grip()}),
    [](const testing::TestParamInfo<PropertyRow>& info) { return info.param.name; });

TEST(NewTrackBarWidget, EveryWritablePropertyHasAChangeSignal) {
  const QMetaObject& meta = NewTrackBarWidget::staticMetaObject;
  // Starting at propertyOffset leaves out what QWidget and QObject declare, so a property added to
  // the slider is covered without a change here.
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    const QMetaProperty p = meta.property(i);
    if (p.isWritable()) {
      EXPECT_TRUE(p.hasNotifySignal()) << p.name();
    }
  }
  // Asked for by name, so it is required whether or not the property is writable. If the name were
  // gone, the index would be -1 and the invalid property would fail the check.
  EXPECT_TRUE(meta.property(meta.indexOfProperty("sliderDown")).hasNotifySignal());
}

struct NotifyRow {
  const char* property;
  // Must differ from what a new slider holds, or the first write changes nothing and the expected
  // signal never comes.
  QVariant value;
};

class Notifies : public testing::TestWithParam<NotifyRow> {};

TEST_P(Notifies, AChangeNotifiesOnceAndTheSameValueAgainNotAtAll) {
  NewTrackBarWidget w;
  const QMetaObject& meta = NewTrackBarWidget::staticMetaObject;
  const QMetaProperty p = meta.property(meta.indexOfProperty(GetParam().property));
  ASSERT_TRUE(p.hasNotifySignal());
  QSignalSpy spy(&w, p.notifySignal());
  QVariant value = GetParam().value;
  // A pixmap cannot be made before the application: the row holds the picture as an image.
  if (p.metaType() == QMetaType::fromType<QPixmap>()) value = QPixmap::fromImage(value.value<QImage>());
  ASSERT_TRUE(w.setProperty(GetParam().property, value));
  ASSERT_EQ(spy.count(), 1);
  // Some notify signals may carry no argument. Where there is one, it is compared with what the
  // property reads back, not with what was written, as a setter may adjust the value.
  if (p.notifySignal().parameterCount() == 1) {
    EXPECT_EQ(spy.at(0).at(0), w.property(GetParam().property));
  }
  ASSERT_TRUE(w.setProperty(GetParam().property, value));
  EXPECT_EQ(spy.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(NewTrackBarWidget, Notifies,
                         testing::Values(NotifyRow{"orientation", QVariant::fromValue(Qt::Horizontal)},
                                         NotifyRow{"range", 6}, NotifyRow{"position", 40}, NotifyRow{"scale", 10},
                                         NotifyRow{"scaleRound", false}, NotifyRow{"glyph", Grip()},
                                         NotifyRow{"thumbPicture", Grip()},
                                         NotifyRow{"backColor", QColor(10, 20, 30)},
                                         NotifyRow{"scaleColor", QColor(200, 0, 0)},
                                         NotifyRow{"accessibleValueSettable", false}),
                         [](const testing::TestParamInfo<NotifyRow>& info) { return info.param.property; });

TEST(NewTrackBarWidget, VersionCannotBeWritten) {
  NewTrackBarWidget w;
  EXPECT_FALSE(w.setProperty("version", QStringLiteral("2.0")));
  EXPECT_EQ(w.property("version"), QStringLiteral("1.21  Quorvex"));
}

TEST(NewTrackBarWidget, HintAndPolicyTurnWithTheSlider) {
  NewTrackBarWidget w;
  EXPECT_EQ(w.size(), QSize(50, 185));
  EXPECT_EQ(w.sizeHint(), QSize(50, 185));
  EXPECT_EQ(w.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(w.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  w.setOrientation(Qt::Horizontal);
  EXPECT_EQ(w.sizeHint(), QSize(185, 50));
  EXPECT_EQ(w.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(w.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(w.size(), QSize(50, 185));  // the size is the layout's or the caller's to set
}

struct SqueezeRow {
  const char* name;
  Qt::Orientation orientation;
  // Null leaves the slider's own thumb in place.
  QImage glyph;
};

class Squeezed : public testing::TestWithParam<SqueezeRow> {};

// The window asks for 10 × 10, and the layout holds it at the least size its slider allows. A
// control given that size then works out its track, which must still have a length above zero.
TEST_P(Squeezed, LayoutLeavesTheTrackRoomToMove) {
  const SqueezeRow& r = GetParam();
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* w = new NewTrackBarWidget;
  w->setOrientation(r.orientation);
  if (!r.glyph.isNull()) w->setGlyph(r.glyph);
  layout->addWidget(w);
  window.setGeometry(100, 100, 10, 10);  // smaller than anything the layout allows
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();

  TestHost host(300, 300);
  TNewTrackBar control(nullptr);
  control.SetParent(&host);
  if (r.orientation == Qt::Horizontal) control.SetOrientation(slider::trHorizontal);
  control.SetBounds(0, 0, w->width(), w->height());
  if (!r.glyph.isNull()) control.SetGlyph(*AsBitmap(r.glyph));
  Settle();
  EXPECT_GT(control.TrackEnd(), control.TrackStart()) << w->width() << " x " << w->height();
  // The long side of the size hint is 185. Being below it proves that the layout really squeezed
  // the slider, so the check above was made on a tight size.
  EXPECT_LT(r.orientation == Qt::Vertical ? w->height() : w->width(), 185);
}

INSTANTIATE_TEST_SUITE_P(NewTrackBarWidget, Squeezed,
                         testing::Values(SqueezeRow{"default_glyph", Qt::Vertical, QImage()},
                                         SqueezeRow{"grip", Qt::Vertical, Grip()},
                                         SqueezeRow{"grip_horizontal", Qt::Horizontal, Grip()}),
                         [](const testing::TestParamInfo<SqueezeRow>& info) { return info.param.name; });

TEST(NewTrackBarWidget, InALayoutTheTrackGrowsAndTheThumbFollowsEachResize) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* w = new NewTrackBarWidget;
  w->setGlyph(Grip());
  w->setRange(6);
  w->setPosition(3);
  layout->addWidget(w);
  // The plain widget takes the spare width through its stretch of 1, and the slider keeps its 50.
  layout->addWidget(new QWidget, 1);
  window.setGeometry(100, 100, 300, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  TestHost host(100, 600);
  // One step shrinks the slider and the next makes it larger than at first, so the thumb has to
  // follow in both directions.
  for (int height : {400, 260, 500}) {
    window.resize(300, height);
    Settle();
    ASSERT_EQ(w->size(), QSize(50, height));
    // A control made at that size, with the same settings, is the reference.
    TNewTrackBar control(nullptr);
    // Each pass makes a fresh control that never had another height and is destroyed before the
    // next pass. A match therefore shows that the widget keeps nothing stale from its earlier
    // sizes.
    control.SetParent(&host);
    control.SetBounds(0, 0, 50, height);
    control.SetGlyph(*AsBitmap(Grip()));
    control.SetRange(6);
    control.SetPosition(3);
    Settle();
    EXPECT_EQ(RenderWidget(*w), Render(control)) << "height " << height;
  }
}

}  // namespace
