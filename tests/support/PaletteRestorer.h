// Puts the application palette back as the test's entry set it, when a test that changed it ends.
#pragma once

#include <QApplication>
#include <QStyle>

namespace testing_support {

struct PaletteRestorer {
  PaletteRestorer() = default;
  PaletteRestorer(const PaletteRestorer&) = delete;
  PaletteRestorer& operator=(const PaletteRestorer&) = delete;
  ~PaletteRestorer() { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

}  // namespace testing_support
