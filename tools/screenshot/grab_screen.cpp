// Writes a region of the current X display to a PNG file, optionally enlarged, optionally after
// waiting until the region shows a picture (more than one colour). Used by tools/screenshot.sh.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "tools/screenshot/ScreenRegion.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the arguments, grabs a rectangle of the primary screen, repeats the grab while a wait is
// asked for, then enlarges and saves the result. The first grab is also the one saved unless the
// wait replaces it. Bad arguments leave with 2 through Usage, a missing screen or a failed wait,
// grab or save with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: grab_screen [--scale N] [--wait-varied SECONDS] X Y WIDTH HEIGHT OUT.png\n"
               "  --scale N             enlarge N times, nearest neighbour\n"
               "  --wait-varied SECONDS first wait until the region holds more than one colour\n");
  return 2;
}

// Takes a whole decimal word from 0 to 100000 and leaves value alone on failure. "12px" fails
// because end stops at the 'p', "" because end never moves; a number too big for long comes back
// clamped and fails the range test.
bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the application is constructed, since Qt picks its platform plugin there.
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);

  int scale = 1;
  // -1 means no wait; 0 still requires a varied region, but gives up almost at once.
  int waitSeconds = -1;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scale" && i + 1 < argc) {
      if (!ParseInt(argv[++i], scale) || scale < 1) return Usage();
    } else if (arg == "--wait-varied" && i + 1 < argc) {
      if (!ParseInt(argv[++i], waitSeconds)) return Usage();
    } else {
      rest.push_back(arg);
    }
  }
  if (rest.size() != 5) return Usage();
  int x = 0, y = 0, w = 0, h = 0;
  if (!ParseInt(rest[0].c_str(), x) || !ParseInt(rest[1].c_str(), y) || !ParseInt(rest[2].c_str(), w) ||
      !ParseInt(rest[3].c_str(), h) || w == 0 || h == 0)
    return Usage();

  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "grab_screen: no screen\n");
    return 1;
  }
  const auto grab = [&] { return screen->grabWindow(0, x, y, w, h).toImage().convertToFormat(QImage::Format_RGB32); };
  QImage image = grab();
  if (waitSeconds >= 0) {
    QElapsedTimer clock;
    clock.start();
    while (!screen_tools::Varied(image)) {
      if (clock.elapsed() > waitSeconds * 1000) {
        std::fprintf(stderr, "grab_screen: the region stayed one colour for %d s\n", waitSeconds);
        return 1;
      }
      QThread::msleep(20);
      image = grab();
    }
  }
  // Compared before enlarging, which would stretch an image of another size to w * scale by h *
  // scale and hide the mismatch.
  if (image.size() != QSize(w, h)) {
    std::fprintf(stderr, "grab_screen: the region %d,%d %dx%d is not on the screen\n", x, y, w, h);
    return 1;
  }
  if (scale > 1) image = image.scaled(w * scale, h * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!image.save(QString::fromLocal8Bit(rest[4].c_str()), "PNG")) {
    std::fprintf(stderr, "grab_screen: cannot write %s\n", rest[4].c_str());
    return 1;
  }
  return 0;
}
