// Ownership of components and controls: owners free what they own, a component freed first
// leaves its owner, and a Qt widget destroyed first is not freed a second time. Picture
// controls: when they are opaque, and when a new picture or drawing is painted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Component.h"
#include "platform/core/Controls.h"
#include "platform/core/Image.h"
#include "platform/core/Panel.h"
#include "tests/support/Grab.h"
#include "platform/qt/QtWidget.h"

namespace {

using namespace platform;

// A component that writes its name into a log when it is freed.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::string name, std::vector<std::string>& log)
      : TComponent(owner), FName(std::move(name)), FLog(log) {}
  ~Probe() override { FLog.push_back(FName); }

 private:
  std::string FName;
  std::vector<std::string>& FLog;
};

// A picture control that tells when it is freed.
class ProbeImage : public TImage {
 public:
  ProbeImage(TComponent* owner, bool& freed) : TImage(owner), FFreed(freed) {}
  ~ProbeImage() override { FFreed = true; }

 private:
  bool& FFreed;
};

// Each probe logs itself before the components it owns are freed.
TEST(Ownership, OwnerFreesWhatItOwnsNewestFirst) {
  std::vector<std::string> log;
  auto* owner = new Probe(nullptr, "owner", log);
  auto* a = new Probe(owner, "a", log);
  new Probe(owner, "b", log);
  new Probe(a, "a.child", log);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "b", "a", "a.child"}));
}

TEST(Ownership, ComponentFreedFirstLeavesItsOwner) {
  std::vector<std::string> log;
  {
    Probe owner(nullptr, "owner", log);
    auto* a = new Probe(&owner, "a", log);
    auto* b = new Probe(&owner, "b", log);
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components()[0], b);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a", "owner", "b"}));  // each freed once
}

TEST(Ownership, PanelFreesTheControlsItOwns) {
  bool freed = false;
  auto* panel = new TCustomPanel(nullptr);
  auto* image = new ProbeImage(panel, freed);
  image->SetParent(panel);
  const QPointer<QWidget> widget = platform::QtWidget(*image);
  ASSERT_EQ(panel->Controls().size(), 1u);
  delete panel;
  EXPECT_TRUE(freed);
  EXPECT_TRUE(widget.isNull());
}

TEST(Ownership, ControlOwnedElsewhereOutlivesItsParent) {
  bool freed = false;
  TComponent owner(nullptr);
  auto* panel = new TCustomPanel(nullptr);
  auto* image = new ProbeImage(&owner, freed);
  image->SetParent(panel);
  delete panel;
  EXPECT_FALSE(freed);
  EXPECT_EQ(image->Parent(), nullptr);
  ASSERT_NE(platform::QtWidget(*image), nullptr);
  EXPECT_EQ(platform::QtWidget(*image)->parentWidget(), nullptr);
  EXPECT_FALSE(platform::QtWidget(*image)->isVisible());
}

TEST(Ownership, QtParentWidgetDestroyedFirst) {
  bool freed = false;
  auto* panel = new TCustomPanel(nullptr);
  auto* image = new ProbeImage(panel, freed);
  image->SetParent(panel);
  // Qt destroys the parent's widget and with it the child's.
  delete platform::QtWidget(*panel);
  EXPECT_EQ(platform::QtWidget(*panel), nullptr);
  EXPECT_EQ(platform::QtWidget(*image), nullptr);
  image->SetBounds(1, 2, 3, 4);  // no widget left to move
  image->Invalidate();
  delete panel;  // frees the image; neither widget is freed again
  EXPECT_TRUE(freed);
}

TEST(Ownership, ChildWidgetDestroyedFirst) {
  TCustomPanel panel(nullptr);
  auto* image = new TImage(&panel);
  image->SetParent(&panel);
  delete platform::QtWidget(*image);
  EXPECT_EQ(platform::QtWidget(*image), nullptr);
  delete image;
  EXPECT_EQ(panel.ComponentCount(), 0);
  EXPECT_TRUE(panel.Controls().empty());
}

}  // namespace

namespace {

// A picture control is opaque exactly while its picture covers it, so that nothing beneath is
// painted first; grown past its picture, the background must show again.
TEST(PictureControl, OpaqueOnlyWhileItsPictureCoversIt) {
  platform::TImage image(nullptr);
  image.SetBounds(0, 0, 10, 10);
  image.Picture().SetGraphic(std::make_unique<platform::TBitmap>(10, 10));
  EXPECT_TRUE(platform::QtWidget(image)->testAttribute(Qt::WA_OpaquePaintEvent));
  image.SetBounds(0, 0, 20, 10);
  EXPECT_FALSE(platform::QtWidget(image)->testAttribute(Qt::WA_OpaquePaintEvent));
  image.SetBounds(0, 0, 8, 8);
  EXPECT_TRUE(platform::QtWidget(image)->testAttribute(Qt::WA_OpaquePaintEvent));
}

}  // namespace


namespace {

using namespace platform;

// A picture control that counts its paints.
class CountingImage : public TImage {
 public:
  using TImage::TImage;
  int Paints = 0;

 protected:
  void PaintControl(TPaintPeer& peer) override {
    ++Paints;
    TImage::PaintControl(peer);
  }
};

// A control that gives another picture control a new picture while it paints itself.
class ReplacingControl : public TControl {
 public:
  ReplacingControl(TComponent* owner, TImage& target) : TControl(owner), FTarget(target) {}
  // How often the target was painted from inside this control's latest paint.
  int NestedPaints = -1;

 protected:
  void PaintControl(TPaintPeer&) override {
    const int before = static_cast<CountingImage&>(FTarget).Paints;
    FTarget.Picture().SetGraphic(std::make_unique<TBitmap>(10, 10));
    NestedPaints = static_cast<CountingImage&>(FTarget).Paints - before;
  }

 private:
  TImage& FTarget;
};

// Collects what Qt warns of while it lives.
class QtWarnings {
 public:
  QtWarnings() { FPrevious = qInstallMessageHandler(&QtWarnings::Collect); }
  ~QtWarnings() { qInstallMessageHandler(FPrevious); }
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;
  static inline QStringList Seen;

 private:
  static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) Seen << text;
  }
  QtMessageHandler FPrevious;
};

void ProcessEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A host window on screen with a 10 x 10 picture control on it, painted once and settled.
class PictureControlPainting : public testing::Test {
 protected:
  PictureControlPainting() {
    FImage->SetBounds(0, 0, 10, 10);
    FImage->SetParent(&FHost);
    ProcessEvents();
    FImage->Paints = 0;
  }

  testing_support::TestHost FHost{100, 100};
  CountingImage* FImage = new CountingImage(&FHost);
};

// A sequence of new pictures costs one paint each, done before the call returns.
TEST_F(PictureControlPainting, NewPictureOnScreenPaintsAtOnce) {
  FImage->Picture().SetGraphic(std::make_unique<TBitmap>(10, 10));
  EXPECT_EQ(FImage->Paints, 1);
  FImage->Picture().Clear();
  EXPECT_EQ(FImage->Paints, 2);
  ProcessEvents();
  EXPECT_EQ(FImage->Paints, 2) << "no repaint is left queued behind the one done";
}

// Drawing comes in many small steps: they are painted later, together.
TEST_F(PictureControlPainting, DrawingOnTheCanvasPaintsOnceLater) {
  FImage->Picture().SetGraphic(std::make_unique<TBitmap>(10, 10));
  ProcessEvents();
  FImage->Paints = 0;

  for (int i = 0; i < 10; ++i) FImage->Canvas().SetPixel(i, i, 0x0000FF);
  EXPECT_EQ(FImage->Paints, 0);
  ProcessEvents();
  EXPECT_EQ(FImage->Paints, 1);
}

// Off screen, a new picture waits for the control to be shown.
TEST_F(PictureControlPainting, NewPictureOffScreenPaintsWhenShown) {
  FImage->SetVisible(false);
  ProcessEvents();

  FImage->Picture().SetGraphic(std::make_unique<TBitmap>(10, 10));
  EXPECT_EQ(FImage->Paints, 0);
  FImage->SetVisible(true);
  ProcessEvents();
  EXPECT_EQ(FImage->Paints, 1);
}

// A picture replaced from inside another control's paint must not paint into the window's
// buffer while that paint holds it; it is painted right after.
TEST_F(PictureControlPainting, NewPictureDuringAnotherPaintWaitsForIt) {
  auto* replacing = new ReplacingControl(&FHost, *FImage);
  replacing->SetBounds(20, 0, 10, 10);
  replacing->SetParent(&FHost);
  ProcessEvents();
  FImage->Paints = 0;
  QtWarnings::Seen.clear();
  {
    QtWarnings warnings;
    replacing->Invalidate();
    ProcessEvents();
    ProcessEvents();
  }
  EXPECT_EQ(replacing->NestedPaints, 0) << "painted from inside the other paint";
  EXPECT_GE(FImage->Paints, 1);
  EXPECT_TRUE(QtWarnings::Seen.isEmpty()) << QtWarnings::Seen.join('\n').toStdString();
}

}  // namespace
