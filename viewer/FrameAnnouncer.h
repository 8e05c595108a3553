// What the viewer tells a screen reader of its frames: the frame that comes on show during a
// jog, and the frame on show when the jog ends; at either end of the sequence, that it is the
// end. Nothing is said of the frame shown at start, so that the window's own introduction is
// heard whole.
#pragma once

#include <functional>
#include <string>

namespace viewer {

class TFrameAnnouncer {
 public:
  // Says a text; atOnce for the frame at the end of a jog, which the user waits for, else
  // as soon as the announcer's pace allows.
  using TSay = std::function<void(const std::string& text, bool atOnce)>;
  explicit TFrameAnnouncer(TSay say) : FSay(std::move(say)) {}

  // "Image 5 sur 8"; the first and the last frame say so: "Image 8 sur 8, dernière image".
  static std::string Text(int frame);

  // A frame came on show; a frame that replaces another is announced.
  void Shown(int frame);
  // The jog ended (a release, the keys let go, a lost grab): the frame on show is announced.
  void JogEnded();
  // The frame on show, 0 before the first.
  int ShownFrame() const { return FShown; }

 private:
  TSay FSay;
  int FShown = 0;
};

}  // namespace viewer
