// xdotool, screenshots and picture comparison for the end-to-end test.
#include "tests/e2e/Desktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace e2e {

namespace {
// The file keeps two pieces of state: this borrowed pointer, which SetDesktop must fill before
// TheDesktop is called, and the reason text below it. The rest works on its arguments: a test
// polls through WaitUntil, and FrameSet::Identify scores the grabbed picture with MeanDifference
// against the frames that Load decoded through LoadJpeg.
Desktop* TheOne = nullptr;
std::string& WhyNone() {
  static std::string why;
  return why;
}
}  // namespace

Desktop& TheDesktop() { return *TheOne; }
void SetDesktop(Desktop* desktop) { TheOne = desktop; }
const std::string& NoDesktopBecause() { return WhyNone(); }
void SetNoDesktop(const std::string& why) { WhyNone() = why; }

CommandResult Xdotool(const QStringList& args, milliseconds timeout) { return RunTool("xdotool", args, timeout); }

// The timeout applies to the start and to the run separately, so a call can last about twice as
// long, plus a second for the kill. A crash also leaves Finished false, but with the output kept.
CommandResult RunTool(const QString& program, const QStringList& args, milliseconds timeout) {
  CommandResult result;
  QProcess process;
  // Error text lands in Output too, where failing tests print it.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  if (!process.waitForStarted(static_cast<int>(timeout.count()))) return result;
  if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
    process.kill();
    process.waitForFinished(1000);
    return result;
  }
  result.Finished = process.exitStatus() == QProcess::NormalExit;
  result.ExitCode = process.exitCode();
  result.Output = process.readAll();
  return result;
}

// The condition is tested before the deadline, so it runs at least once even with a zero timeout.
// A slow condition can overrun the deadline.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

void Pause(milliseconds duration) {
  WaitUntil([] { return false; }, duration);
}

namespace {

// Manager must stay the first member: JumpOut gets only its address and casts that to the whole
// struct.
struct JpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// DecodeWithLibjpeg.
void JumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->Jump, 1); }

// Kept free of C++ objects with destructors between setjmp and the calls that may jump.
bool DecodeWithLibjpeg(const char* path, std::vector<unsigned char>& rgb, int& width, int& height) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.Manager);
  // Set after jpeg_std_error, which fills in a default handler that exits the process.
  error.Manager.error_exit = JumpOut;
  // Returns 0 when armed and 1 after JumpOut, so this one branch releases the decoder and the file
  // for a failure in the calls below.
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Must stand between reading the header, which sets the default colour space, and starting
  // decompression, which uses it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  while (info.output_scanline < info.output_height) {
    // The read advances output_scanline, which ends the loop. At width 200, scanline 2 starts at
    // byte 1200.
    JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

}  // namespace

QImage LoadJpeg(const QString& path) {
  if (QImageReader::supportedImageFormats().contains("jpeg")) {
    QImage image(path, "JPEG");
    // A failed read stays a null image through the conversion, which is what FrameSet::Load tests
    // for.
    return image.convertToFormat(QImage::Format_RGB32);
  }
  std::vector<unsigned char> rgb;
  int width = 0;
  int height = 0;
  if (!DecodeWithLibjpeg(QFile::encodeName(path).constData(), rgb, width, height)) return {};
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const unsigned char* p = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x, p += 3) image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
  }
  return image;
}

double MeanDifference(const QImage& a, const QImage& b) {
  // The largest difference stands for "not comparable", so Identify cannot take such a picture for
  // a frame.
  if (a.size() != b.size() || a.isNull()) return 255.0;
  constexpr int kStep = 3;
  long total = 0;
  long samples = 0;
  for (int y = 1; y < a.height(); y += kStep) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 1; x < a.width(); x += kStep) {
      total += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
               std::abs(qBlue(ra[x]) - qBlue(rb[x]));
      // One count per channel: a lone sample differing by 10, 20 and 30 gives 60 / 3 = 20.
      samples += 3;
    }
  }
  return samples ? static_cast<double>(total) / static_cast<double>(samples) : 255.0;
}

// The top byte is masked off, so alpha does not count; a null image is not uniform.
bool IsUniform(const QImage& image, QRgb colour) {
  if (image.isNull()) return false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
  }
  return true;
}

bool FrameSet::Load(const QString& folder) {
  for (int i = 1; i <= 8; ++i) {
    FFrames.at(static_cast<size_t>(i - 1)) = LoadJpeg(folder + "/" + QString::number(i) + ".jpg");
    if (FFrames.at(static_cast<size_t>(i - 1)).isNull()) return false;
  }
  return true;
}

int FrameSet::Identify(const QImage& view) const {
  // Two JPEG decoders may round a little differently; different frames of the sequence differ
  // by far more than this.
  constexpr double kTolerance = 4.0;
  int best = 0;
  // Starting at the tolerance makes it the limit: differences of 3.1 for frame 2 and 1.2 for frame
  // 5 give 5, while 4.0 or more throughout gives 0.
  double bestDifference = kTolerance;
  for (int i = 1; i <= 8; ++i) {
    const double d = MeanDifference(view, Frame(i));
    if (d < bestDifference) {
      bestDifference = d;
      best = i;
    }
  }
  return best;
}

}  // namespace e2e
