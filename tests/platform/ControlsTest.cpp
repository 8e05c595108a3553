// Ownership of components and controls: owners free what they own, a component freed first
// leaves its owner, and a Qt widget destroyed first is not freed a second time.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Component.h"
#include "platform/Controls.h"
#include "platform/Image.h"
#include "platform/Panel.h"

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
  const QPointer<QWidget> widget = image->Widget();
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
  ASSERT_NE(image->Widget(), nullptr);
  EXPECT_EQ(image->Widget()->parentWidget(), nullptr);
  EXPECT_FALSE(image->Widget()->isVisible());
}

TEST(Ownership, QtParentWidgetDestroyedFirst) {
  bool freed = false;
  auto* panel = new TCustomPanel(nullptr);
  auto* image = new ProbeImage(panel, freed);
  image->SetParent(panel);
  // Qt destroys the parent's widget and with it the child's.
  delete panel->Widget();
  EXPECT_EQ(panel->Widget(), nullptr);
  EXPECT_EQ(image->Widget(), nullptr);
  image->SetBounds(1, 2, 3, 4);  // no widget left to move
  image->Invalidate();
  delete panel;  // frees the image; neither widget is freed again
  EXPECT_TRUE(freed);
}

TEST(Ownership, ChildWidgetDestroyedFirst) {
  TCustomPanel panel(nullptr);
  auto* image = new TImage(&panel);
  image->SetParent(&panel);
  delete image->Widget();
  EXPECT_EQ(image->Widget(), nullptr);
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
  EXPECT_TRUE(image.Widget()->testAttribute(Qt::WA_OpaquePaintEvent));
  image.SetBounds(0, 0, 20, 10);
  EXPECT_FALSE(image.Widget()->testAttribute(Qt::WA_OpaquePaintEvent));
  image.SetBounds(0, 0, 8, 8);
  EXPECT_TRUE(image.Widget()->testAttribute(Qt::WA_OpaquePaintEvent));
}

}  // namespace
