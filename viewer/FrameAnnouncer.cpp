// The frame announcements and their texts.
#include "viewer/FrameAnnouncer.h"

namespace viewer {

// Remembers the frame on show and passes its text to FSay: Shown speaks only when a different
// frame replaces an earlier one, JogEnded repeats the current one at once.
std::string TFrameAnnouncer::Text(int frame) {
  std::string text = "Image " + std::to_string(frame) + " sur 8";
  if (frame == 1) text += ", première image";
  if (frame == 8) text += ", dernière image";
  return text;
}

void TFrameAnnouncer::Shown(int frame) {
  const bool replaces = FShown != 0 && frame != FShown;
  FShown = frame;
  if (replaces && FSay) FSay(Text(frame), false);
}

void TFrameAnnouncer::JogEnded() {
  if (FShown != 0 && FSay) FSay(Text(FShown), true);
}

}  // namespace viewer
