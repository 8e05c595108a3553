// Frame probe for bench/x11/decode_ahead.sh: spawns a program and watches which frame its view
// shows, by the view's top-left pixels, polled about every millisecond.
//
//   x11_frame_probe --frames DIR --view X Y --ready X Y W H [--log FILE] [--timeout MS]
//                   -- PROGRAM ARGS...
//
// Before spawning, decodes the top-left 8 x 8 pixels of DIR/1.jpg to DIR/8.jpg with libjpeg.
// Prints, one line each, times in microseconds of CLOCK_REALTIME (bash's EPOCHREALTIME):
//   start PID T      the program was spawned
//   ready T          the --ready region shows a picture (more than one colour)
//   frame N T        the view's top-left shows frame N from then on (0: none of the eight)
//   cpu T            the last moment the program's own worker threads (named as its main
//                    thread is) did work, over 0.5 ms of processor time within 5 ms (a
//                    decode, not a wake-up); printed at the end, 0 for none
//   hwm KIB          the program's peak resident memory (VmHWM), as last read
//   rss KIB          its resident memory (VmRSS) when last read, before it ended
//   exit T           the program has ended
// and exits with 0 when the program ends, or kills it and exits with 1 after --timeout.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/x11/Spawn.h"
#include "tools/screenshot/ScreenRegion.h"

namespace {

constexpr int kFrames = 8;
constexpr int kPatch = 8;  // the view's top-left kPatch x kPatch pixels identify the frame

using Patch = std::array<std::array<int, 3>, kPatch * kPatch>;

long long NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// The top-left patch of a JPEG file, as RGB; false when it cannot be decoded.
bool DecodePatch(const std::string& path, Patch& patch) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = 2000L << 20;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width < kPatch || cinfo.output_height < kPatch) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  std::vector<unsigned char> row(static_cast<std::size_t>(cinfo.output_width) * 3);
  for (int y = 0; y < kPatch; ++y) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < kPatch; ++x) patch[y * kPatch + x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// The frame whose patch the image shows, 1 to 8, or 0.
int Identify(const QImage& image, const std::vector<Patch>& patches) {
  if (image.width() < kPatch || image.height() < kPatch) return 0;
  int best = 0;
  long long bestDistance = -1;
  for (int f = 0; f < kFrames; ++f) {
    long long d = 0;
    for (int y = 0; y < kPatch; ++y)
      for (int x = 0; x < kPatch; ++x) {
        const QRgb p = image.pixel(x, y);
        const auto& want = patches[f][y * kPatch + x];
        d += std::abs(qRed(p) - want[0]) + std::abs(qGreen(p) - want[1]) + std::abs(qBlue(p) - want[2]);
      }
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = f + 1;
  }
  // Exact up to the decoder's rounding: at most 2 per channel on average.
  return bestDistance <= 2LL * 3 * kPatch * kPatch ? best : 0;
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// CPU time in ns of the program's own worker threads: those but the main one that carry the
// main thread's name (the toolkit names its threads).
long long WorkerCpuNs(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  const std::string name = ReadLine(dir + "/" + std::to_string(pid) + "/comm");
  DIR* tasks = opendir(dir.c_str());
  if (tasks == nullptr) return 0;
  long long sum = 0;
  while (const dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.' || std::atoi(e->d_name) == pid) continue;
    if (ReadLine(dir + "/" + e->d_name + "/comm") != name) continue;
    std::ifstream stat(dir + "/" + e->d_name + "/schedstat");
    long long ns = 0;
    if (stat >> ns) sum += ns;
  }
  closedir(tasks);
  return sum;
}

long long StatusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1);
  return -1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: x11_frame_probe --frames DIR --view X Y --ready X Y W H [--log FILE] "
               "[--timeout MS] -- PROGRAM ARGS...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  std::string frames;
  int viewX = -1, viewY = -1;
  QRect ready;
  bench_x11::ProbeCommand command;
  command.TimeoutMs = 60000;
  const bool parsed = bench_x11::ParseProbeCommand(argc, argv, command, [&](const std::string& arg, int& i) {
    if (arg == "--frames" && i + 1 < argc) {
      frames = argv[++i];
    } else if (arg == "--view" && i + 2 < argc) {
      viewX = std::atoi(argv[i + 1]);
      viewY = std::atoi(argv[i + 2]);
      i += 2;
    } else if (arg == "--ready" && i + 4 < argc) {
      ready = QRect(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]), std::atoi(argv[i + 4]));
      i += 4;
    } else {
      return false;
    }
    return true;
  });
  if (!parsed || frames.empty() || viewX < 0 || ready.isEmpty()) return Usage();
  const std::string& log = command.Log;
  const long long timeoutMs = command.TimeoutMs;
  const int i = command.Program;

  std::vector<Patch> patches(kFrames);
  for (int f = 0; f < kFrames; ++f)
    if (!DecodePatch(frames + "/" + std::to_string(f + 1) + ".jpg", patches[f])) {
      std::fprintf(stderr, "x11_frame_probe: cannot decode frame %d\n", f + 1);
      return 2;
    }

  int qargc = 1;
  QGuiApplication app(qargc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 2;

  const long long start = NowUs();
  const pid_t pid = bench_x11::SpawnLogged(argv + i, log);
  if (pid < 0) {
    std::fprintf(stderr, "x11_frame_probe: cannot start %s\n", argv[i]);
    return 2;
  }
  std::printf("start %d %lld\n", static_cast<int>(pid), start);
  std::fflush(stdout);

  bool isReady = false;
  int shown = -1;
  long long workerCpu = 0, workerCpuAt = 0, hwm = -1, rss = -1, lastSlow = 0;
  for (;;) {
    const long long now = NowUs();
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::printf("cpu %lld\nhwm %lld\nrss %lld\nexit %lld\n", workerCpuAt, hwm, rss, now);
      return 0;
    }
    if (now - start > timeoutMs * 1000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      std::fprintf(stderr, "x11_frame_probe: timeout\n");
      return 1;
    }
    if (!isReady) {
      const QImage image = screen->grabWindow(0, ready.x(), ready.y(), ready.width(), ready.height()).toImage();
      if (screen_tools::Varied(image)) {
        isReady = true;
        std::printf("ready %lld\n", NowUs());
        std::fflush(stdout);
      }
    }
    const QImage view = screen->grabWindow(0, viewX, viewY, kPatch, kPatch).toImage();
    const int frame = Identify(view, patches);
    if (frame != shown) {
      shown = frame;
      std::printf("frame %d %lld\n", frame, now);
      std::fflush(stdout);
    }
    // The slower readings every 5 ms: the workers' CPU and the peak memory.
    if (now - lastSlow >= 5000) {
      lastSlow = now;
      const long long cpu = WorkerCpuNs(pid);
      if (cpu > workerCpu + 500000) workerCpuAt = now;
      workerCpu = std::max(workerCpu, cpu);
      const long long h = StatusKib(pid, "VmHWM");
      if (h > 0) hwm = h;
      const long long r = StatusKib(pid, "VmRSS");
      if (r > 0) rss = r;
    }
    usleep(1000);
  }
}
