// The desktop icons made at build time: at every size, the window's 32 × 32 icon figure with
// each of its pixels drawn as a square block, its transparent colour fully transparent and
// every other colour fully opaque.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "platform/qt/QtColors.h"
#include "viewer/Pictures.h"

namespace {

class DesktopIcon : public testing::TestWithParam<int> {};

TEST_P(DesktopIcon, IsTheIconFigureScaledWithoutBlur) {
  const int size = GetParam();
  const QString path = QStringLiteral(ZOOMING_ICONS_DIR "/%1x%1/apps/zooming.png").arg(size);
  const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull()) << path.toStdString();
  ASSERT_EQ(image.size(), QSize(size, size));

  const platform::TBitmapData icon = viewer::IconPicture();
  ASSERT_EQ(icon.Width, 32);
  ASSERT_EQ(icon.Height, 32);
  const int block = size / 32;
  int mismatches = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const platform::TColor want = icon.Pixels[static_cast<size_t>(y / block) * 32 + x / block];
      const QRgb got = image.pixel(x, y);
      const bool ok = want == viewer::kIconTransparent
                          ? qAlpha(got) == 0
                          : qAlpha(got) == 255 && platform::FromQRgb(got) == want;
      if (!ok && ++mismatches <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") of " << size;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopIcon, testing::Values(32, 64, 128, 256));

}  // namespace
