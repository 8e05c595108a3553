// Entry of the end-to-end test: its own Xvfb, then a Qt GUI application on it for screenshots,
// then the tests. The server goes when the tests end, also when they fail.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/XServer.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);

  e2e::XServer server;
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "e2e: cannot start Xvfb: %s\n", error.c_str());
    return 1;
  }
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QTemporaryDir runtime;  // created 0700, as Qt wants its runtime folder
  if (!std::getenv("XDG_RUNTIME_DIR") && runtime.isValid()) setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);

  int result = 1;
  {
    QGuiApplication app(argc, argv);
    e2e::X11Desktop desktop;
    e2e::SetDesktop(&desktop);
    result = RUN_ALL_TESTS();
  }
  server.Stop();
  return result;
}
