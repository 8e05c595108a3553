// The viewer's behaviour: loading the frames, stepping through them at each tick, and the jog
// slider setting the direction and speed.
#include "viewer/Unit1.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/jpeg/JPEGImage.h"

namespace viewer {

TForm1* Form1 = nullptr;
std::array<TImage*, 9> Frames{};
Integer FrameIndex = 1;
Integer FrameStep = 0;
Integer FirstFrame = 1;

namespace {
// The slider's centre: above it the view steps forward, below it back.
constexpr Word kCentre = 3;

// Keys that show another frame at once.
bool IsFrameKey(Word key) {
  return key == platform::VK_LEFT || key == platform::VK_RIGHT || key == platform::VK_HOME || key == platform::VK_END;
}

// The frame a frame key shows, from the frame to show now.
Integer FrameAfter(Word key, Integer frame) {
  switch (key) {
    case platform::VK_LEFT:
      return std::max(frame - 1, 1);
    case platform::VK_RIGHT:
      return std::min(frame + 1, 8);
    case platform::VK_HOME:
      return 1;
    default:
      return 8;
  }
}

// The frames are decoded ahead of the view on worker threads: the one on show first, then
// those the jog reaches next, then those behind. The view never draws more of a frame than
// its own size, so a frame's file data can go once that part is decoded.
void DecodeAheadOfTheView() {
  std::vector<platform::TGraphic*> order;
  order.reserve(Frames.size());
  const int ahead = FrameStep < 0 ? -1 : +1;
  for (int i = FrameIndex; i >= 1 && i <= 8; i += ahead)
    if (Frames[i] != nullptr) order.push_back(Frames[i]->Picture().Graphic());
  for (int i = FrameIndex - ahead; i >= 1 && i <= 8; i -= ahead)
    if (Frames[i] != nullptr) order.push_back(Frames[i]->Picture().Graphic());
  platform::DecodeAhead(order, Form1->ImgVue->Width(), Form1->ImgVue->Height());
}
}  // namespace

TForm1::TForm1(platform::TComponent* AOwner) : TForm(AOwner) {
  // The frames are JPEG files.
  for (const char* extension : {"jpg", "jpeg"}) {
    platform::TPicture::RegisterFileFormat(extension, [] { return std::make_unique<platform::TJPEGImage>(); });
  }
}

TForm1::~TForm1() {
  FAnnouncer.reset();
  // The frame holders are the window's, and go with it.
  DestroyComponents();
  Frames.fill(nullptr);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(TObject*) {
  FrameIndex = std::clamp(FirstFrame, 1, 8);
  FrameStep = 0;
  Frames.fill(nullptr);
  for (int i = 1; i <= 8; ++i) {
    Frames[i] = new TImage(Form1);
    Frames[i]->SetParent(Form1);
    Frames[i]->SetVisible(false);
    Frames[i]->SetWidth(500);
    Frames[i]->SetHeight(340);
    Frames[i]->Picture().LoadFromFile(std::to_string(i) + ".jpg");
    DecodeAheadOfTheView();
  }
  NewTrackBar1->SetPosition(kCentre);
}

void TForm1::Timer1Timer(TObject*) {
  FrameIndex = FrameIndex + FrameStep;
  if (FrameIndex >= 9) FrameIndex = 8;
  if (FrameIndex <= 0) FrameIndex = 1;
  DecodeAheadOfTheView();
  ShowFrame();
  // Stopped, the next ticks would show this same frame again and change nothing on screen:
  // the timer need not wake until the slider moves off the centre, and keeps its beat.
  Timer1->SetIdle(FrameStep == 0);
}

void TForm1::ShowFrame() {
  FShowPending = false;
  TImage* frame = Frames[FrameIndex];
  // A frame whose holder was never made, because an earlier one failed to load, shows as an
  // empty view.
  if (frame == nullptr) {
    ImgVue->Picture().Clear();
    FrameOnShow(FrameIndex);
    return;
  }
  // The window never waits for a decode: the picture on show stays until the frame's decode
  // ends, and then the frame to show is the one FrameIndex names by that time.
  platform::TGraphic* picture = frame->Picture().Graphic();
  if (!platform::ReadyToDraw(picture, ImgVue->Width(), ImgVue->Height())) {
    FShowPending = true;
    platform::WhenDecoded(picture, [this] {
      if (FShowPending) ShowFrame();
    });
    return;
  }
  ImgVue->Picture().Assign(frame->Picture());
  FrameOnShow(FrameIndex);
}

void TForm1::FrameOnShow(Integer frame) {
  ImgVue->SetAccessibleName("Image " + std::to_string(frame) + " sur 8");
  // The focus never leaves the close button, so what a screen reader tells of where the user
  // is ("where am I") is the button: its description names the frame on show.
  BitBtn1->SetAccessibleDescription(TFrameAnnouncer::Text(frame));
  FrameAnnouncer.Shown(frame);
  // The shuttle runs to the end of the sequence and no further.
  const int direction = FShuttle.Direction();
  if ((direction > 0 && frame == 8) || (direction < 0 && frame == 1)) EndShuttle(TJogEnd::TheEnd);
}

void TForm1::NewTrackBar1CurseurMove(TObject*, Word) {
  const Word position = NewTrackBar1->Position();
  if (position > kCentre) FrameStep = +1;
  if (position < kCentre) FrameStep = -1;
  if (FrameStep != 0) Timer1->SetIdle(false);
  DecodeAheadOfTheView();
  // The further from the centre, the shorter the step; on the centre nothing changes.
  switch (position) {
    case 0:
    case 6:
      Timer1->SetInterval(300);
      break;
    case 1:
    case 5:
      Timer1->SetInterval(500);
      break;
    case 2:
    case 4:
      Timer1->SetInterval(700);
      break;
    default:
      break;
  }
}

void TForm1::NewTrackBar1CurseurUp(TObject*, platform::TMouseButton) {
  const bool jogged = FrameStep != 0;
  const TJogEnd end = FJogEnd;
  FJogEnd = TJogEnd::Frame;
  // Whoever let the jog go, a shuttle that held it is over.
  FShuttle.Stopped();
  NewTrackBar1->SetPosition(kCentre);
  FrameStep = 0;
  if (!jogged) return;
  switch (end) {
    case TJogEnd::Frame:
      FrameAnnouncer.JogEnded();
      break;
    case TJogEnd::TheEnd:
      AnnounceTheEnd();
      break;
    case TJogEnd::Quiet:
      break;
  }
}

void TForm1::FormKeyDown(TObject*, Word& Key, platform::TShiftState Shift) {
  // The pointer took the thumb over: the keys held now no longer drive it.
  if (KeyJog.Active() && !NewTrackBar1->DraggingByCall()) KeyJog.Spend();
  const bool pointerDrags = NewTrackBar1->Dragging() && !NewTrackBar1->DraggingByCall();
  // The shuttle and the frame keys wait while the pointer or a held jog key works the jog.
  const bool jogHeld = pointerDrags || KeyJog.Active();
  if (TShuttle::IsShuttleKey(Key, Shift)) {
    if (!jogHeld) ShuttleKey(Key);
    Key = 0;
    return;
  }
  if (IsFrameKey(Key)) {
    if (!jogHeld) GoTo(FrameAfter(Key, FrameIndex));
    Key = 0;
    return;
  }
  // A jog key held takes the jog over from the shuttle, which ends first.
  if (FShuttle.Running() && TKeyJog::NotchOf(Key, false) && !pointerDrags) EndShuttle(TJogEnd::Quiet);
  Jog(KeyJog.KeyDown(Key, (Shift & platform::ssShift) != 0, pointerDrags));
  // The jog keys are the window's; the focus stays on the close button.
  if (TKeyJog::NotchOf(Key, false)) Key = 0;
}

void TForm1::FormKeyUp(TObject*, Word& Key, platform::TShiftState Shift) {
  if (KeyJog.Active() && !NewTrackBar1->DraggingByCall()) KeyJog.Spend();
  if (TShuttle::IsShuttleKey(Key, Shift) || IsFrameKey(Key)) {
    FShuttle.KeyUp(Key);
    Key = 0;
    return;
  }
  Jog(KeyJog.KeyUp(Key, (Shift & platform::ssShift) != 0));
  if (TKeyJog::NotchOf(Key, false)) Key = 0;
}

void TForm1::FormDeactivate(TObject*) {
  // The keys' releases will go to another window: the jog springs back now, as a drag does
  // when its grab is lost. A shuttle needs no key held, and goes on, as a player does.
  FShuttle.ForgetKeys();
  if (KeyJog.Clear()) NewTrackBar1->EndDrag();
}

void TForm1::ShuttleKey(Word key) {
  const TJogStep step = FShuttle.KeyDown(key);
  const int direction = FShuttle.Direction();
  // At the end it would run to, the shuttle has nowhere to go: it rests, and says so.
  if (step.Kind == TJogStep::Drag && ((direction > 0 && FrameIndex >= 8) || (direction < 0 && FrameIndex <= 1))) {
    EndShuttle(TJogEnd::Quiet);
    FrameAnnouncer.JogEnded();
    return;
  }
  if (step.Kind == TJogStep::Release) {
    EndShuttle(TJogEnd::Frame);
    return;
  }
  Jog(step);
}

void TForm1::EndShuttle(TJogEnd how) {
  if (NewTrackBar1->DraggingByCall()) {
    FJogEnd = how;
    NewTrackBar1->EndDrag();
    FJogEnd = TJogEnd::Frame;
  }
  FShuttle.Stopped();
}

void TForm1::AnnounceTheEnd() {
  if (FAnnouncer == nullptr) return;
  const std::string text = TFrameAnnouncer::Text(FrameAnnouncer.ShownFrame());
  // The step onto the last frame has said it, or waits to: it is said once, and now.
  if (FAnnouncer->Waiting() == text || FAnnouncer->Said() != text) FAnnouncer->AnnounceNow(text);
}

void TForm1::GoTo(Integer frame) {
  EndShuttle(TJogEnd::Quiet);
  FrameIndex = frame;
  DecodeAheadOfTheView();
  ShowFrame();
}

void TForm1::Jog(const TJogStep& step) {
  switch (step.Kind) {
    case TJogStep::Drag:
      NewTrackBar1->DragTo(step.Position);
      break;
    case TJogStep::Release:
      NewTrackBar1->EndDrag();
      break;
    case TJogStep::Nothing:
      break;
  }
}

}  // namespace viewer
