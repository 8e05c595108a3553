// What the viewer says of its frames: the texts, and which frames are said when.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "viewer/FrameAnnouncer.h"

namespace {

using viewer::TFrameAnnouncer;

TEST(FrameAnnouncer, TextsNameTheFrameAndTheEnds) {
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "Image 1 sur 8, première image"},
      {2, "Image 2 sur 8"},
      {7, "Image 7 sur 8"},
      {8, "Image 8 sur 8, dernière image"},
  };
  for (const auto& [frame, text] : rows) EXPECT_EQ(TFrameAnnouncer::Text(frame), text) << frame;
}

// Each line: what happens, then what is said (empty: nothing), and whether at once.
TEST(FrameAnnouncer, AFrameIsSaidWhenItReplacesAnotherAndAtTheEndOfAJog) {
  std::vector<std::pair<std::string, bool>> said;
  TFrameAnnouncer announcer([&](const std::string& text, bool atOnce) { said.emplace_back(text, atOnce); });
  announcer.JogEnded();  // nothing on show yet
  announcer.Shown(1);    // the first frame, at start
  announcer.Shown(1);    // the same frame again
  EXPECT_TRUE(said.empty());
  announcer.Shown(2);
  announcer.Shown(8);
  announcer.JogEnded();
  announcer.Shown(8);
  EXPECT_EQ(said, (std::vector<std::pair<std::string, bool>>{
                      {"Image 2 sur 8", false},
                      {"Image 8 sur 8, dernière image", false},
                      {"Image 8 sur 8, dernière image", true},
                  }));
  EXPECT_EQ(announcer.ShownFrame(), 8);
}

}  // namespace
