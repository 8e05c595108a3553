// Pictures load the kind of graphic registered for the file's extension, and only that.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Picture.h"

class QPainter;

namespace {

using platform::TGraphic;
using platform::TPicture;

// A graphic that remembers the file it was loaded from, and fails on names holding "bad".
class NamedGraphic : public TGraphic {
 public:
  explicit NamedGraphic(std::string kind) : FKind(std::move(kind)) {}
  int Width() const override { return 1; }
  int Height() const override { return 1; }
  bool Empty() const override { return FFile.empty(); }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<NamedGraphic>(*this); }
  // The throw comes before the name is stored, so a failed load leaves this graphic empty.
  void LoadFromFile(const std::string& fileName) override {
    if (fileName.find("bad") != std::string::npos) throw platform::EInvalidGraphic("bad " + fileName);
    FFile = fileName;
  }
  void Draw(platform::TPaintPeer&, int, int, int, int) override {}
  // The base is built afresh instead of copied, so a clone carries over only the kind and the file
  // name.
  NamedGraphic(const NamedGraphic& other) : TGraphic(), FKind(other.FKind), FFile(other.FFile) {}
  std::string FKind;
  std::string FFile;
};

// The returned factory holds its own copy of the name and makes a new, still empty graphic at each
// call.
TPicture::TGraphicClass Kind(const std::string& kind) {
  return [kind] { return std::make_unique<NamedGraphic>(kind); };
}

// A null kind selects the failure half of the test, and error is read only there.
struct LoadCase {
  const char* name;
  const char* file;
  const char* kind;   // the kind loaded, or nullptr when the load fails
  const char* error;  // the message of the failure
};

class PictureLoad : public testing::TestWithParam<LoadCase> {
 protected:
  // The formats are registered through static calls, once before the first case, and all cases
  // share them. "Two" and "two" must count as the same extension for the third kind to win.
  static void SetUpTestSuite() {
    TPicture::RegisterFileFormat("one", Kind("first"));
    TPicture::RegisterFileFormat("Two", Kind("second"));
    // A later registration replaces the earlier one.
    TPicture::RegisterFileFormat("two", Kind("third"));
  }
};

TEST_P(PictureLoad, TheRegisteredKindForTheExtensionLoadsTheFile) {
  const LoadCase& c = GetParam();
  TPicture picture;
  picture.LoadFromFile("kept.one");
  // Comparing addresses later shows that the very same graphic was kept, not an equal one put in
  // its place.
  const TGraphic* before = picture.Graphic();
  if (c.kind != nullptr) {
    picture.LoadFromFile(c.file);
    const auto* graphic = dynamic_cast<const NamedGraphic*>(picture.Graphic());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->FKind, c.kind);
    EXPECT_EQ(graphic->FFile, c.file);
    return;
  }
  try {
    picture.LoadFromFile(c.file);
    // Reached only when nothing was thrown, since a load that succeeds here is itself the failure.
    ADD_FAILURE() << "loaded " << c.file;
  } catch (const platform::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), c.error);
  }
  EXPECT_EQ(picture.Graphic(), before) << "a failed load leaves the picture as it was";
}

// For "c.two.one" only "one" is looked up. In "e.one/f" the dot belongs to the folder, so the
// extension is empty and the message ends in "(.)". "bad.one" does find its kind, and the error
// then comes from the graphic's own load, which puts "bad " before the file name.
INSTANTIATE_TEST_SUITE_P(
    Extensions, PictureLoad,
    testing::Values(LoadCase{"Registered", "a.one", "first", ""},
                    LoadCase{"AnyCase", "dir/A.ONE", "first", ""},
                    LoadCase{"RegisteredAgain", "b.TWO", "third", ""},
                    LoadCase{"LastDotCounts", "c.two.one", "first", ""},
                    LoadCase{"Unregistered", "d.jpg", nullptr, "Extension de fichier image inconnue (.jpg)"},
                    LoadCase{"DotInFolderOnly", "e.one/f", nullptr, "Extension de fichier image inconnue (.)"},
                    LoadCase{"TheKindFails", "bad.one", nullptr, "bad bad.one"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
