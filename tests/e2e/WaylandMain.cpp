// Entry of the end-to-end tests on Wayland: a private headless sway, then the tests, which
// skip where sway or its tools are not installed. The compositor goes when the tests end.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/Sway.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  e2e::SwayDesktop desktop;
  const std::string missing = e2e::SwayDesktop::Missing();
  if (!missing.empty()) {
    e2e::SetNoDesktop("no Wayland desktop to test on: " + missing);
  } else {
    std::string error;
    if (!desktop.Start(error)) {
      std::fprintf(stderr, "e2e: cannot start sway: %s\n", error.c_str());
      return 1;
    }
    e2e::SetDesktop(&desktop);
  }
  const int result = RUN_ALL_TESTS();
  desktop.Stop();
  return result;
}
