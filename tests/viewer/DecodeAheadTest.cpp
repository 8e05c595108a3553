// The frames decoded ahead of the view: in the order the jog reaches them, a tick that does not
// wait for the decode of its frame, workers that cannot be started, errors found ahead reported
// on the GUI thread when their frame comes on show, and decodes cancelled when the window goes
// while they run.
#include <jerror.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/jpeg/DecodeScheduler.h"
#include "tests/support/FailingThreads.h"
#include "tests/support/Gate.h"
#include "platform/jpeg/JPEGImage.h"
#include "tests/support/Grab.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/WaitUntil.h"
#include "tests/viewer/ViewerFixture.h"

namespace viewertest {
namespace {

using namespace std::chrono_literals;
using platform::TDecodeScheduler;
using viewer::Form1;
using viewer::FrameIndex;
using viewer::Frames;
using viewer::FrameStep;

using testsupport::Gate;

// The viewer with its decodes on a scheduler of the test's own.
class DecodeAhead : public ViewerTest {
 protected:
  explicit DecodeAhead(unsigned inFlight = 1) : scheduler(inFlight) {}
  void SetUp() override {
    ViewerTest::SetUp();
    previous = TDecodeScheduler::Install(&scheduler);
  }
  void TearDown() override {
    gate.Open();
    ViewerTest::TearDown();  // the window and its frames go first
    TDecodeScheduler::Install(previous);
  }
  // Holds the scheduler's only worker (or, taking all the memory, every worker) until the
  // gate opens.
  void Block(std::size_t memory = 1) {
    blocker = scheduler.Submit(memory, [this](const std::atomic<bool>& cancelled) { gate.Pass(cancelled); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return scheduler.Load().inFlight > 0; })) << "the blocker never started";
  }
  platform::TJPEGImage& Jpeg(int frame) const {
    return dynamic_cast<platform::TJPEGImage&>(*Frames[frame]->Picture().Graphic());
  }
  void WaitUntilIdle() {
    ASSERT_TRUE(testsupport::WaitUntil([&] {
      const auto load = scheduler.Load();
      return load.inFlight == 0 && load.queued == 0;
    })) << "the decodes never ended";
  }
  static void Move(platform::Word position) {
    Form1->NewTrackBar1->SetPosition(position);
    Form1->NewTrackBar1CurseurMove(Form1->NewTrackBar1, position);
  }

  TDecodeScheduler scheduler;
  TDecodeScheduler* previous = nullptr;
  Gate gate;
  std::shared_ptr<TDecodeScheduler::TTicket> blocker;
};

// ---- The order of decodes ------------------------------------------------------------------

struct OrderCase {
  const char* name;
  int frame;                  // on show
  int position;               // the jog moved there, or -1 for no move
  std::vector<int> expected;  // the frames in the order their decodes are to start
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrders[] = {
    {"AtStart", 1, -1, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"ForwardFromThree", 3, 5, {3, 4, 5, 6, 7, 8, 2, 1}},
    {"BackFromThree", 3, 1, {3, 2, 1, 4, 5, 6, 7, 8}},
    {"ForwardAtTheTopEnd", 8, 6, {8, 7, 6, 5, 4, 3, 2, 1}},
    {"BackAtTheBottomEnd", 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"OnTheCentreAtRest", 5, 3, {5, 6, 7, 8, 4, 3, 2, 1}},
};

class DecodeOrder : public DecodeAhead, public testing::WithParamInterface<OrderCase> {};

TEST_P(DecodeOrder, TheFrameOnShowFirstThenThoseTheJogReachesNext) {
  const OrderCase& c = GetParam();
  WriteFrames();
  Block();
  CreateWindow();  // not shown: nothing is drawn, every decode waits
  FrameIndex = c.frame;
  if (c.position >= 0) Move(static_cast<platform::Word>(c.position));
  std::vector<const TDecodeScheduler::TTicket*> expected;
  for (int frame : c.expected) expected.push_back(Jpeg(frame).PendingDecode());
  EXPECT_EQ(scheduler.Queue(), expected);

  gate.Open();
  WaitUntilIdle();
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(DecodeCount(i), 1) << "frame " << i;
    EXPECT_FALSE(Jpeg(i).HoldsFileData()) << "frame " << i << ": its bytes are no longer needed";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeOrder, testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A tick whose frame is still decoding ----------------------------------------------------

// The picture as djpeg decodes it: 0xFFRRGGBB per pixel, rows top to bottom.
QImage Djpeg(const std::string& file) {
  const std::string command = "djpeg -pnm '" + file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  int width = 0, height = 0, maxValue = 0;
  QImage image;
  if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 &&
      std::fgetc(pipe) != EOF) {
    image = QImage(width, height, QImage::Format_RGB32);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
      if (std::fread(row.data(), 1, row.size(), pipe) != row.size()) {
        image = QImage();
        break;
      }
      for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
    }
  }
  ::pclose(pipe);
  return image;
}

// The view's pixels against djpeg's decode of that frame's file.
void ExpectShowsTheFileAsDjpegDecodesIt(const std::string& file) {
  const QImage expected = Djpeg(file);
  ASSERT_FALSE(expected.isNull()) << "djpeg failed";
  const QImage view = testing_support::Render(*Form1->ImgVue);
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      ASSERT_EQ(view.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
}

TEST_F(DecodeAhead, ATickNeverWaitsAndTheViewCatchesUpWithTheLatestFrameWhenItsDecodeEnds) {
  WriteFrames();
  Block();
  CreateWindow();
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  // Should a tick wait for its decode, the gate opens after a while all the same.
  std::atomic<bool> opened{false};
  std::thread watchdog([&] {
    (void)testsupport::WaitUntil([&] { return opened.load(); }, 2s);
    opened = true;
    gate.Open();
  });
  FrameStep = +1;
  const unsigned before = Form1->ImgVue->Picture().Generation();
  Form1->Timer1Timer(Form1->Timer1);  // frame 2, still waiting to be decoded
  Form1->Timer1Timer(Form1->Timer1);  // frame 3
  const bool returnedFirst = !opened;
  // A fixed time: events go on being handled, and the view keeps what it had; a change
  // would be something happening that must not, with no event of its own to wait for.
  QTest::qWait(50);
  const bool keptMeanwhile = Form1->ImgVue->Picture().Generation() == before && Form1->ShowPending();
  opened = true;
  gate.Open();
  watchdog.join();
  EXPECT_TRUE(returnedFirst) << "a tick waited for the decode of its frame";
  EXPECT_TRUE(keptMeanwhile) << "the view changed before the frame was decoded";
  EXPECT_EQ(FrameIndex, 3) << "the ticks step as ever";

  ASSERT_TRUE(CatchUp());
  EXPECT_TRUE(ShowsFrame(3));
  EXPECT_EQ(Form1->ImgVue->Picture().Generation(), before + 1) << "frame 2, passed by, was shown";
  ASSERT_NO_FATAL_FAILURE(ExpectShowsTheFileAsDjpegDecodesIt((folder.Path() / "3.jpg").string()));
  // Frame 2's decode ends later and changes nothing.
  WaitUntilIdle();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ShowsFrame(3));
  EXPECT_EQ(DecodeCount(3), 1);
  EXPECT_TRUE(boxes.empty());
}

// ---- Worker threads that cannot be started ----------------------------------------------------

struct ThreadsCase {
  const char* name;
  int threadsThatStart;
};
void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

const ThreadsCase kThreads[] = {{"NoWorkerAtAll", 0}, {"OneWorkerOfFour", 1}};

class DecodeAheadThreads : public ViewerTest, public testing::WithParamInterface<ThreadsCase> {
 protected:
  DecodeAheadThreads() : scheduler(4, 0, testsupport::ThreadsFailingAfter(GetParam().threadsThatStart)) {}
  void SetUp() override {
    ViewerTest::SetUp();
    previous = TDecodeScheduler::Install(&scheduler);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    TDecodeScheduler::Install(previous);
  }
  TDecodeScheduler scheduler;
  TDecodeScheduler* previous = nullptr;
};

TEST_P(DecodeAheadThreads, EveryFrameLoadsAndShowsWithoutABox) {
  WriteFrames();
  CreateWindow();
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  for (int i = 1; i <= 8; ++i) ASSERT_NE(Frames[i], nullptr) << "loading stopped before frame " << i;
  EXPECT_EQ(Form1->NewTrackBar1->Position(), 3) << "the window's creation ran to its end";
  FrameStep = +1;
  for (int frame = 2; frame <= 8; ++frame) {
    Tick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(ShowsFrame(frame));
    ASSERT_NO_FATAL_FAILURE(ExpectShowsTheFileAsDjpegDecodesIt(
        (folder.Path() / (std::to_string(frame) + ".jpg")).string()));
  }
  Tick(3);  // held at the end
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(scheduler.Workers(), static_cast<unsigned>(GetParam().threadsThatStart));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeAheadThreads, testing::ValuesIn(kThreads),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Errors found ahead ----------------------------------------------------------------------

class DecodeAheadErrors : public DecodeAhead {
 protected:
  DecodeAheadErrors() : DecodeAhead(4) {}
};

TEST_F(DecodeAheadErrors, AreReportedOnTheGuiThreadOnceWhenTheirFrameComesOnShow) {
  WriteFrames(2, FrameKind::Empty);
  // Frame 5: a header whose size its data cannot back, refused when it is decoded.
  std::vector<unsigned char> huge = FrameBytes(5);
  testsupport::SetFrameSize(huge, 65500, 65500);
  testsupport::WriteBytes(folder.Path() / "5.jpg", huge);

  const std::thread::id gui = std::this_thread::get_id();
  std::vector<std::thread::id> threads;
  app->SetErrorBox([&](const std::string& title, const std::string& text) {
    threads.push_back(std::this_thread::get_id());
    boxes.push_back({title, text});
  });
  CreateWindow();
  WaitUntilIdle();  // every frame decoded, the two errors found
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.empty()) << "reported before its frame was on show: " << boxes.front();
  ASSERT_NO_FATAL_FAILURE(ShowWindow());
  EXPECT_TRUE(boxes.empty());

  FrameStep = +1;
  auto step = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Tick();
      QCoreApplication::processEvents();  // a report made while painting comes after the paint
    }
  };
  step(1);  // frame 2
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{"Zooming", "Erreur JPEG #" + std::to_string(JERR_INPUT_EMPTY) + "."}));
  step(2);  // frames 3 and 4
  EXPECT_EQ(boxes.size(), 1u);
  step(1);  // frame 5
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text.rfind("Erreur JPEG #", 0), 0u) << boxes[1];
  FrameStep = 0;
  step(3);  // frame 5 stays on show
  EXPECT_EQ(boxes.size(), 2u);
  for (std::thread::id id : threads) EXPECT_EQ(id, gui);
  EXPECT_EQ(DecodeCount(2), 1);
  EXPECT_EQ(DecodeCount(5), 1);
}

// ---- The window going while decodes run ------------------------------------------------------

class DecodeAheadClosing : public DecodeAhead {
 protected:
  DecodeAheadClosing() : DecodeAhead(2) {}
};

TEST_F(DecodeAheadClosing, CancelsTheDecodesWithoutWaitingForThem) {
  // Eight large progressive frames: each decode takes a good while.
  const auto image = testsupport::MakeImage(3000, 2000, JCS_RGB, [](int x, int y) {
    const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
    return std::array<unsigned char, 4>{static_cast<unsigned char>(x + (hash & 63)),
                                        static_cast<unsigned char>(y + (hash >> 8 & 63)),
                                        static_cast<unsigned char>(hash >> 16), 0};
  });
  testsupport::JpegOptions options;
  options.progressive = true;
  const std::vector<unsigned char> bytes = testsupport::EncodeJpeg(image, options);
  for (int i = 1; i <= 8; ++i)
    testsupport::WriteBytes(folder.Path() / (std::to_string(i) + ".jpg"), bytes);

  Block(scheduler.MemoryBudget());
  CreateWindow();
  gate.Open();  // the decodes start now, two at a time
  ASSERT_TRUE(testsupport::WaitUntil([&] { return scheduler.Finished(*blocker) && scheduler.Load().inFlight >= 2; }))
      << "the decodes never started two at a time";
  ASSERT_GT(scheduler.Load().queued, 0u);
  app.reset();  // as the program ends: the window and its frames go
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(scheduler.Load().queued, 0u) << "a decode is still waiting for a frame that is gone";
  // Those that ran were cancelled and end on their own, without the window waiting for them.
  (void)testsupport::WaitUntil([&] { return scheduler.Load().inFlight == 0; }, 2s);
  EXPECT_EQ(scheduler.Load().inFlight, 0u) << "a decode went on for a window that is gone";
}

}  // namespace
}  // namespace viewertest
