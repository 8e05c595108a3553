// How the slider's Qt face follows Qt's states and palettes: a disabled slider paints from the
// palette's disabled group with a greyed thumb; palettes set on it, on a parent or on the
// application, and style sheets, recolour it at run time, thumb included; the focus frame
// shows while it has the keyboard focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>

#include "slider/NewTrackBarWidget.h"
#include "tests/slider/WidgetFixture.h"

namespace {

using slider::NewTrackBarWidget;
using testing_support::RenderWidget;
using testing_support::Settle;
using testing_support::WidgetHost;

// Places on the viewer's slider (50 × 151, the grip, range 6 at 3: the thumb at (9, 56)).
const QPoint kBackground(5, 140);
const QPoint kTrack(25, 40);       // on the track line, between two ticks
const QPoint kThumbGround(10, 57);  // the grip's olive ground: the background key
const QPoint kThumbBar(19, 74);     // the grip's black bar

// Colours compared as 8-bit RGB, as the screen shows them.
QRgb At(const QImage& image, QPoint p) { return image.pixel(p) | 0xFF000000u; }
QRgb Rgb(const QColor& c) { return c.rgb(); }

class Look : public testing::Test {
 protected:
  Look() {
    testing_support::LikeTheViewers(w);
    Settle();
  }
  QImage Shown() {
    Settle();
    return RenderWidget(w);
  }
  // What the style makes of a picture of one colour for a disabled widget, as QLabel shows it.
  QRgb Greyed(QColor c) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(c);
    QStyleOption option;
    option.initFrom(&w);
    return w.style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(one), &option).toImage().pixel(0, 0) | 0xFF000000u;
  }

  WidgetHost qt;
  NewTrackBarWidget& w = *qt.widget;
};

TEST_F(Look, EnabledPaintsFromTheActiveGroup) {
  const QImage shown = Shown();
  const QPalette p = w.palette();
  EXPECT_EQ(At(shown, kBackground), Rgb(p.color(QPalette::Active, QPalette::Button)));
  EXPECT_EQ(At(shown, kTrack), Rgb(p.color(QPalette::Active, QPalette::Dark)));
  EXPECT_EQ(At(shown, kThumbGround), Rgb(p.color(QPalette::Active, QPalette::Button)));
  EXPECT_EQ(At(shown, kThumbBar), Rgb(QColor(Qt::black)));
}

TEST_F(Look, DisabledPaintsFromTheDisabledGroupWithAGreyedThumb) {
  const QImage enabled = Shown();
  w.setEnabled(false);
  const QImage disabled = Shown();
  const QPalette p = w.palette();
  ASSERT_NE(p.color(QPalette::Disabled, QPalette::Dark), p.color(QPalette::Active, QPalette::Dark));
  EXPECT_EQ(At(disabled, kBackground), Rgb(p.color(QPalette::Disabled, QPalette::Button)));
  EXPECT_EQ(At(disabled, kTrack), Rgb(p.color(QPalette::Disabled, QPalette::Dark)));
  EXPECT_EQ(At(disabled, kThumbGround), Greyed(p.color(QPalette::Disabled, QPalette::Button)));
  EXPECT_EQ(At(disabled, kThumbBar), Greyed(Qt::black));
  EXPECT_NE(At(disabled, kThumbBar), At(enabled, kThumbBar));
  // Enabled again, it is as it was.
  w.setEnabled(true);
  EXPECT_EQ(Shown(), enabled);
}

TEST_F(Look, DisabledParentDisablesTheLookToo) {
  const QImage enabled = Shown();
  qt.window.setEnabled(false);
  const QImage disabled = Shown();
  EXPECT_EQ(At(disabled, kTrack), Rgb(w.palette().color(QPalette::Disabled, QPalette::Dark)));
  qt.window.setEnabled(true);
  EXPECT_EQ(Shown(), enabled);
}

// Colours given to the slider by one of Qt's means, after it was first shown.
struct PaletteRow {
  const char* name;
  std::function<void(QWidget& window, NewTrackBarWidget& w, QPalette p)> apply;
};

void PrintTo(const PaletteRow& row, std::ostream* os) { *os << row.name; }

const QColor kTeal(0, 128, 128);
const QColor kRed(200, 0, 0);
const char* const kSheet = "background-color: rgb(0, 128, 128); color: rgb(200, 0, 0);";

class Palettes : public Look, public testing::WithParamInterface<PaletteRow> {
 protected:
  ~Palettes() override {
    qt.window.setStyleSheet(QString());
    QApplication::setPalette(FApplicationPalette);
  }
  QPalette FApplicationPalette = QApplication::palette();
};

TEST_P(Palettes, RecolourTheSliderAndItsThumbAtRunTime) {
  (void)Shown();
  QColor reportedBack;
  QObject::connect(&w, &NewTrackBarWidget::backColorChanged, [&](const QColor& c) { reportedBack = c; });
  QPalette p = QApplication::palette();
  p.setColor(QPalette::Button, kTeal);
  p.setColor(QPalette::Dark, kRed);
  GetParam().apply(qt.window, w, p);
  const QImage shown = Shown();
  EXPECT_EQ(At(shown, kBackground), Rgb(kTeal));
  EXPECT_EQ(At(shown, kTrack), Rgb(kRed));
  EXPECT_EQ(At(shown, kThumbGround), Rgb(kTeal));
  EXPECT_EQ(At(shown, kThumbBar), Rgb(QColor(Qt::black)));
  EXPECT_EQ(Rgb(w.backColor()), Rgb(kTeal));
  EXPECT_EQ(Rgb(w.scaleColor()), Rgb(kRed));
  EXPECT_EQ(Rgb(reportedBack), Rgb(kTeal));
}

INSTANTIATE_TEST_SUITE_P(
    NewTrackBarWidget, Palettes,
    testing::Values(
        PaletteRow{"set_on_the_slider", [](QWidget&, NewTrackBarWidget& w, QPalette p) { w.setPalette(p); }},
        PaletteRow{"set_on_a_parent", [](QWidget& window, NewTrackBarWidget&, QPalette p) { window.setPalette(p); }},
        PaletteRow{"set_on_the_application", [](QWidget&, NewTrackBarWidget&, QPalette p) { QApplication::setPalette(p); }},
        PaletteRow{"style_sheet_of_the_slider",
                   [](QWidget&, NewTrackBarWidget& w, QPalette) { w.setStyleSheet(kSheet); }},
        PaletteRow{"style_sheet_of_a_parent_by_type",
                   [](QWidget& window, NewTrackBarWidget&, QPalette) {
                     window.setStyleSheet(QString("slider--NewTrackBarWidget { %1 }").arg(kSheet));
                   }}),
    [](const testing::TestParamInfo<PaletteRow>& info) { return info.param.name; });

// Schemes a user may have, for the widget's own thumb: it must stand out in each.
struct SchemeRow {
  const char* name;
  QColor button, light, dark;
};

void PrintTo(const SchemeRow& row, std::ostream* os) { *os << row.name; }

class DefaultThumb : public testing::TestWithParam<SchemeRow> {};

TEST_P(DefaultThumb, IsDrawnInTheSchemesButtonColoursOnly) {
  const SchemeRow& r = GetParam();
  WidgetHost qt;
  NewTrackBarWidget& w = *qt.widget;
  QPalette p = w.palette();
  p.setColor(QPalette::Button, r.button);
  p.setColor(QPalette::Light, r.light);
  p.setColor(QPalette::Dark, r.dark);
  w.setPalette(p);
  w.setRange(6);
  w.setPosition(3);
  Settle();
  const QImage shown = RenderWidget(w);
  // 50 × 185 at 3 of 6: the 20 × 19 thumb stands at (15, 86).
  const QRect thumb(15, 86, 20, 19);
  int light = 0, dark = 0;
  for (int y = thumb.top(); y <= thumb.bottom(); ++y) {
    for (int x = thumb.left(); x <= thumb.right(); ++x) {
      const QRgb c = At(shown, QPoint(x, y));
      ASSERT_TRUE(c == Rgb(r.button) || c == Rgb(r.light) || c == Rgb(r.dark))
          << "a thumb pixel at " << x << ", " << y << " is " << QColor(c).name().toStdString();
      light += c == Rgb(r.light);
      dark += c == Rgb(r.dark);
    }
  }
  // Its edges and ridges, lit and shaded, set it apart from the background.
  EXPECT_GT(light, 40);
  EXPECT_GT(dark, 40);
}

INSTANTIATE_TEST_SUITE_P(NewTrackBarWidget, DefaultThumb,
                         testing::Values(SchemeRow{"light", QColor(0xef, 0xef, 0xef), Qt::white, QColor(0x9f, 0x9f, 0x9f)},
                                         SchemeRow{"dark", QColor(0x2e, 0x34, 0x40), QColor(0x5e, 0x6a, 0x80),
                                                   QColor(0x10, 0x14, 0x18)},
                                         SchemeRow{"high_contrast_black_face", Qt::black, Qt::white, Qt::yellow}),
                         [](const testing::TestParamInfo<SchemeRow>& info) { return info.param.name; });

TEST_F(Look, ColoursSetOnTheSliderOutlastAPaletteChange) {
  w.setBackColor(QColor(0, 0, 255));
  w.setScaleColor(QColor(0, 255, 0));
  (void)Shown();
  QPalette p = w.palette();
  p.setColor(QPalette::Button, kTeal);
  p.setColor(QPalette::Dark, kRed);
  w.setPalette(p);
  const QImage shown = Shown();
  EXPECT_EQ(At(shown, kBackground), Rgb(QColor(0, 0, 255)));
  EXPECT_EQ(At(shown, kTrack), Rgb(QColor(0, 255, 0)));
  EXPECT_EQ(At(shown, kThumbGround), Rgb(QColor(0, 0, 255)));
}

TEST_F(Look, FocusFrameShowsWhileTheKeyboardFocusIsOnTheSlider) {
  auto* button = new QPushButton("before", &qt.window);
  button->move(100, 10);
  button->show();
  button->setFocus();
  const QImage unfocused = Shown();
  QTest::keyClick(button, Qt::Key_Tab);
  ASSERT_TRUE(w.hasFocus());
  const QImage focused = Shown();
  // The frame lies in a ring at the edge; inside it nothing changes.
  const QRect inside = w.rect().adjusted(2, 2, -2, -2);
  int ringChanged = 0;
  for (int y = 0; y < focused.height(); ++y) {
    for (int x = 0; x < focused.width(); ++x) {
      const bool same = focused.pixel(x, y) == unfocused.pixel(x, y);
      if (inside.contains(x, y)) {
        ASSERT_TRUE(same) << x << ", " << y;
      } else if (!same) {
        ++ringChanged;
      }
    }
  }
  EXPECT_GT(ringChanged, 2 * (w.width() + w.height()));  // all round, not a few pixels
  button->setFocus();
  EXPECT_EQ(Shown(), unfocused);
}

}  // namespace
