// Test entry: one QApplication (offscreen unless a platform is named) in the Fusion style, so
// that system colours have known values; fails a test that leaves a top-level window behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

class NoLeakedWindows : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) ADD_FAILURE() << "a top-level window was left open: " << w->metaObject()->className();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Set once the application exists, so that it owns the style and frees it.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  testing::UnitTest::GetInstance()->listeners().Append(new NoLeakedWindows);
  return RUN_ALL_TESTS();
}
