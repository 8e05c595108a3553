// Test entry on the fake toolkit: one toolkit for the whole run, as one Qt application is on
// Qt; fails a test that leaves a top-level window on screen.
#include <gtest/gtest.h>

#include "tests/support/FakeToolkit.h"

namespace {

class NoLeakedWindows : public testing::EmptyTestEventListener {
 public:
  explicit NoLeakedWindows(const testsupport::FakeToolkit& toolkit) : FToolkit(toolkit) {}

 private:
  void OnTestEnd(const testing::TestInfo&) override {
    if (FToolkit.WindowsShown() > 0) ADD_FAILURE() << "a top-level window was left open";
  }
  const testsupport::FakeToolkit& FToolkit;
};

}  // namespace

// Controls made before a test sets a backend of its own stand on the toolkit too.
platform::TBackend& platform::DefaultBackend() { return *testsupport::FakeToolkit::Current(); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::FakeToolkit toolkit;
  testing::UnitTest::GetInstance()->listeners().Append(new NoLeakedWindows(toolkit));
  return RUN_ALL_TESTS();
}
