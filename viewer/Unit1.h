// The viewer's main window: the view, the jog slider, its labels and frame, the close button
// and the timer that steps through the frames.
#pragma once

#include <array>
#include <memory>

#include "platform/a11y/Announcer.h"
#include "platform/core/BitBtn.h"
#include "platform/core/Form.h"
#include "platform/core/Image.h"
#include "platform/core/Label.h"
#include "platform/core/Shape.h"
#include "platform/core/Timer.h"
#include "slider/UNewTrackBar.h"
#include "viewer/FrameAnnouncer.h"
#include "viewer/KeyJog.h"
#include "viewer/Shuttle.h"

namespace viewer {

using platform::Integer;
using platform::TImage;
using platform::TObject;
using platform::Word;

class TForm1 : public platform::TForm {
 public:
  explicit TForm1(platform::TComponent* AOwner);
  ~TForm1() override;

  platform::TLabel* Label1 = nullptr;
  TImage* ImgVue = nullptr;
  platform::TLabel* Label2 = nullptr;
  platform::TLabel* Label3 = nullptr;
  platform::TShape* Shape1 = nullptr;
  slider::TNewTrackBar* NewTrackBar1 = nullptr;
  platform::TBitBtn* BitBtn1 = nullptr;
  platform::TTimer* Timer1 = nullptr;

  void FormCreate(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void NewTrackBar1CurseurMove(TObject* Sender, Word Position);
  void NewTrackBar1CurseurUp(TObject* Sender, platform::TMouseButton Button);
  // The keyboard jog: the jog keys drive the slider as a drag of its thumb would.
  void FormKeyDown(TObject* Sender, Word& Key, platform::TShiftState Shift);
  void FormKeyUp(TObject* Sender, Word& Key, platform::TShiftState Shift);
  void FormDeactivate(TObject* Sender);
  // The shuttle: whether J, K and L latch the jog at a notch, and where.
  const TShuttle& Shuttle() const { return FShuttle; }
  // Speaks the frames to screen readers.
  platform::TAnnouncer* Announcer() const { return FAnnouncer.get(); }
  // Whether the view still shows an earlier picture while the frame FrameIndex names is being
  // decoded; that frame shows as soon as its decode ends.
  bool ShowPending() const { return FShowPending; }

 protected:
  void ReadDefinition() override;

 private:
  void Jog(const TJogStep& step);
  // J, K and L.
  void ShuttleKey(Word key);
  // Left, Right, Home and End: the frame to show at once, stopping any shuttle.
  void GoTo(Integer frame);
  // How the jog's coming release is to be announced: the frame on show, nothing (what ends it
  // speaks itself), or the end of the sequence that the shuttle reached.
  enum class TJogEnd { Frame, Quiet, TheEnd };
  // Ends the shuttle, the thumb back at the centre.
  void EndShuttle(TJogEnd how);
  // The shuttle reached the end of the sequence: the frame there is said once, at once.
  void AnnounceTheEnd();
  // Shows the frame FrameIndex names, unless it is still being decoded.
  void ShowFrame();
  // A frame came on show in the view: assistive technologies are told.
  void FrameOnShow(Integer frame);
  TKeyJog KeyJog;
  TShuttle FShuttle;
  TJogEnd FJogEnd = TJogEnd::Frame;
  bool FShowPending = false;
  std::unique_ptr<platform::TAnnouncer> FAnnouncer;
  TFrameAnnouncer FrameAnnouncer{[this](const std::string& text, bool atOnce) {
    if (FAnnouncer == nullptr) return;
    if (atOnce) {
      FAnnouncer->AnnounceNow(text);
    } else {
      FAnnouncer->Announce(text);
    }
  }};
};

// The main window, stored before it reads its definition.
extern TForm1* Form1;
// The frame holders 1 to 8 (index 0 unused), owned by the main window.
extern std::array<TImage*, 9> Frames;
// The frame to show: 1 to 8.
extern Integer FrameIndex;
// The frame the window opens on, 1 to 8: set before the window is created.
extern Integer FirstFrame;
// Added to FrameIndex at each tick: -1, 0 or +1.
extern Integer FrameStep;

}  // namespace viewer
