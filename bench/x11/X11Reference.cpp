// The display-path reference for bench/x11/measure.sh: a bare Qt window of the viewer's size and
// place whose opaque 500 x 340 view blits frames decoded once at start, one per tick.
//
//   x11_reference [--frames DIR] [--interval MS] [--same] [--thumb]
//
// Default: every tick shows the next frame, bouncing 1..8..1 as the viewer's jog does (each tick
// changes the frame). --same: frame 1 is shown once and every tick re-shows it without a repaint.
// --thumb: adds a block beside the view that the pointer drags up and down, to measure what a
// bare Qt window pays for the jog's pointer moves.
// Prints nothing while it runs; errors at start go to stderr with exit status 2.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr int kFrames = 8;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Decodes a whole JPEG file to 32-bit pixels in the display's order; a null image on failure.
QImage Decode(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();

  jpeg_decompress_struct cinfo{};
  ErrorManager jerr{};
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = ErrorExit;
  QImage image;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return {};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                 QImage::Format_RGB32);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

class View : public QWidget {
 public:
  explicit View(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

  void Show(const QImage* frame) {
    if (frame == FFrame) return;  // the same frame: nothing to repaint
    FFrame = frame;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (FFrame) painter.drawImage(0, 0, *FFrame);
  }

 private:
  const QImage* FFrame = nullptr;
};

// --thumb: a 32 x 40 opaque block that follows the pointer up and down while the left button
// holds it, as a slider's thumb does; pressing it restarts the timer.
class Thumb : public QWidget {
 public:
  Thumb(QWidget* parent, QTimer& timer) : QWidget(parent), FTimer(timer) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkGray); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) FTimer.start();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int top = y() + static_cast<int>(event->position().y()) - height() / 2;
    move(x(), std::clamp(top, kTrackTop, kTrackBottom - height()));
  }

 private:
  static constexpr int kTrackTop = 90;
  static constexpr int kTrackBottom = 356;
  QTimer& FTimer;
};

int Usage() {
  std::fprintf(stderr, "usage: x11_reference [--frames DIR] [--interval MS] [--same] [--thumb]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);

  QString dir = QStringLiteral(".");
  int interval = 300;
  bool same = false;
  bool thumb = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      dir = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--interval" && i + 1 < argc) {
      interval = std::atoi(argv[++i]);
      if (interval <= 0) return Usage();
    } else if (arg == "--same") {
      same = true;
    } else if (arg == "--thumb") {
      thumb = true;
    } else {
      return Usage();
    }
  }

  std::array<QImage, kFrames> frames;
  for (int i = 0; i < kFrames; ++i) {
    const QString path = dir + QStringLiteral("/%1.jpg").arg(i + 1);
    frames[static_cast<size_t>(i)] = Decode(path);
    if (frames[static_cast<size_t>(i)].isNull()) {
      std::fprintf(stderr, "x11_reference: cannot decode %s\n", qPrintable(path));
      return 2;
    }
  }

  QWidget window;
  window.setWindowTitle(QStringLiteral("x11_reference"));
  window.setGeometry(255, 135, 600, 371);
  window.setFixedSize(600, 371);
  View view(&window);
  view.setGeometry(96, 16, 500, 340);

  int index = 0;  // 0-based frame shown
  int step = +1;
  view.Show(&frames[0]);

  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(interval);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!same) {
      if (index + step < 0 || index + step >= kFrames) step = -step;
      index += step;
    }
    view.Show(&frames[static_cast<size_t>(index)]);
  });

  std::optional<Thumb> block;
  if (thumb) {
    block.emplace(&window, timer);
    block->setGeometry(27, 146, 32, 40);  // where the viewer's thumb stands at rest
  }

  window.show();
  timer.start();
  return app.exec();
}
