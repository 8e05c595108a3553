// The thumb picture set as Designer sets it: a form whose slider takes its thumb from a
// resource, compiled by uic, shows that picture with its key colours replaced.
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QPixmap>
#include <QTest>
#include <map>

#include "slider/NewTrackBarWidget.h"
#include "tests/support/WidgetFixture.h"
#include "ui_ThumbPictureForm.h"

namespace {

using slider::NewTrackBarWidget;

TEST(ThumbPicture, DesignersPropertyEditorOffersIt) {
  const QMetaObject& meta = NewTrackBarWidget::staticMetaObject;
  const QMetaProperty p = meta.property(meta.indexOfProperty("thumbPicture"));
  ASSERT_TRUE(p.isValid());
  EXPECT_EQ(p.metaType(), QMetaType::fromType<QPixmap>());
  EXPECT_TRUE(p.isWritable());
  EXPECT_TRUE(p.isDesignable());
  EXPECT_TRUE(p.hasNotifySignal());
}

TEST(ThumbPicture, FormSetsItFromAResourceAndTheThumbShowsItRecoloured) {
  QWidget form;
  Ui::ThumbPictureForm ui;
  ui.setupUi(&form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  testing_support::Settle();

  const QImage source = QPixmap(":/thumb.xpm").toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(source.size(), QSize(8, 7));
  EXPECT_EQ(ui.jog->glyph().convertToFormat(QImage::Format_RGB32), source);

  // The key row names olive, red, green, blue and magenta: they become the background, black,
  // the button face, the button shadow and the button highlight; yellow is no key.
  const QPalette p = ui.jog->palette();
  const std::map<QRgb, QRgb> becomes{
      {qRgb(0x7B, 0x7B, 0x00), p.color(QPalette::Button).rgb()}, {qRgb(0xFF, 0x00, 0x00), qRgb(0, 0, 0)},
      {qRgb(0x00, 0xFF, 0x00), p.color(QPalette::Button).rgb()}, {qRgb(0x00, 0x00, 0xFF), p.color(QPalette::Dark).rgb()},
      {qRgb(0xFF, 0x00, 0xFF), p.color(QPalette::Light).rgb()},  {qRgb(0xFF, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00)}};

  QWidget* thumb = nullptr;
  for (QWidget* c : ui.jog->findChildren<QWidget*>()) {
    if (c->parentWidget() != ui.jog) thumb = c;
  }
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->size(), QSize(8, 6));
  const QImage shown = testing_support::RenderWidget(*ui.jog);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QRgb expected = becomes.at(source.pixel(x, y));
      EXPECT_EQ(shown.pixel(thumb->x() + x, thumb->y() + y), expected) << x << ", " << y;
    }
  }
}

}  // namespace
