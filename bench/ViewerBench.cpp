// What one tick and one start of the viewer cost, beside a raw libjpeg decode of the same frame
// to 32-bit pixels from memory, measured in the same run. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/RawDecode.h"
#include "platform/core/Application.h"
#include "viewer/Unit1.h"

namespace {

std::vector<unsigned char> ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
    std::exit(2);
  }
  const QByteArray bytes = f.readAll();
  return {bytes.begin(), bytes.end()};
}

double NanosPer(const std::function<void()>& body, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) body();
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count() / runs;
}

// One raw decode of frame 1, measured once for all the ratios below.
double RawDecodeNanos() {
  static const double nanos = [] {
    const auto data = ReadFile(QString(ZOOMING_FRAMES_DIR) + "/1.jpg");
    std::vector<unsigned char> out;
    for (int i = 0; i < 20; ++i) bench::RawDecode(data, out);  // warm up
    return NanosPer([&] { bench::RawDecode(data, out); }, 200);
  }();
  return nanos;
}

void ReportRatio(benchmark::State& state, double nanosPerIteration) {
  state.counters["raw_decode_us"] = RawDecodeNanos() / 1000.0;
  state.counters["x_raw_decode"] = nanosPerIteration / RawDecodeNanos();
}

// The viewer's window over the sample frames, as the program makes it.
struct Viewer {
  Viewer() {
    QDir::setCurrent(ZOOMING_FRAMES_DIR);
    platform::Application->CreateForm(viewer::Form1);
    viewer::Form1->Show();
    QCoreApplication::processEvents();
  }
  ~Viewer() {
    delete viewer::Form1;
    QCoreApplication::processEvents();
  }
  // One tick as the timer gives it, and the repaint it asks for.
  static void Tick() {
    viewer::Form1->Timer1Timer(viewer::Form1->Timer1);
    QCoreApplication::processEvents();
  }
};

void BM_RawDecode(benchmark::State& state) {
  const auto data = ReadFile(QString(ZOOMING_FRAMES_DIR) + "/1.jpg");
  std::vector<unsigned char> out;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bench::RawDecode(data, out);
    benchmark::DoNotOptimize(out.data());
  }
  const double total = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  ReportRatio(state, total / static_cast<double>(state.iterations()));
}

void BM_TickChangingFrame(benchmark::State& state) {
  Viewer v;
  viewer::Form1->Timer1->SetEnabled(false);
  // Show every frame once, so that each has been decoded.
  viewer::FrameStep = 1;
  for (int i = 0; i < 8; ++i) Viewer::Tick();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Bounce between frames 7 and 8 so that every tick shows another frame.
    viewer::FrameStep = viewer::FrameIndex == 8 ? -1 : 1;
    Viewer::Tick();
  }
  const double total = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  ReportRatio(state, total / static_cast<double>(state.iterations()));
}

void BM_TickSameFrame(benchmark::State& state) {
  Viewer v;
  viewer::Form1->Timer1->SetEnabled(false);
  viewer::FrameStep = 0;
  Viewer::Tick();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) Viewer::Tick();
  const double total = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  ReportRatio(state, total / static_cast<double>(state.iterations()));
}

void BM_FormCreate(benchmark::State& state) {
  Viewer v;
  viewer::Form1->Timer1->SetEnabled(false);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 1; i <= 8; ++i) delete viewer::Frames[i];
    viewer::Form1->FormCreate(viewer::Form1);
  }
  const double total = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  ReportRatio(state, total / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_RawDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickChangingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickSameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormCreate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  platform::TApplication application(argc, argv);
  application.Initialize();
  application.SetErrorBox([](const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
