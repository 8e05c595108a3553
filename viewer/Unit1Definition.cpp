// The main window's stored definition: every control with its place, size and settings, in the
// order in which the window creates them and applies them.
#include "slider/NewTrackBarDefinition.h"
#include "viewer/Pictures.h"
#include "viewer/Unit1.h"

namespace viewer {

using namespace platform;

namespace {

const TFont kWindowFont{"MS Sans Serif", -11, clWindowText, false};
const TFont kSignFont{"MS Sans Serif", -16, clWindowText, true};
constexpr Word kJogCentre = 3;
// Spoken with the window's name when it opens: what it is for and how the jog is worked.
const char* const kWindowDescription =
    "Visionneuse de zoom : L avance, J recule, plus vite à chaque appui, K arrête ; Gauche ou Droite : une image ; "
    "Début ou Fin : la première ou la dernière ; maintenir Haut ou Bas, avec Maj ou Page haut ou Page bas pour "
    "aller plus vite";

TLabel* MakeLabel(TForm1* form, const char* name, int left, int top, int width, int height,
                  const char* caption) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetBounds(left, top, width, height);
  label->SetCaption(caption);
  label->SetFont(kSignFont);
  return label;
}

}  // namespace

void TForm1::ReadDefinition() {
  SetName("Form1");
  SetBounds(255, 135, Width(), Height());
  SetCaption("Zooming");
  SetClientSize(600, 371);
  SetColor(clBtnFace);
  SetFont(kWindowFont);
  SetIcon(IconPicture(), kIconTransparent);
  SetAccessibleDescription(kWindowDescription);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnKeyUp = [this](TObject* s, Word& k, TShiftState sh) { FormKeyUp(s, k, sh); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };

  Label1 = MakeLabel(this, "Label1", 38, 64, 11, 20, "+");

  ImgVue = new TImage(this);
  ImgVue->SetName("ImgVue");
  ImgVue->SetParent(this);
  ImgVue->SetBounds(96, 16, 500, 340);

  Label2 = MakeLabel(this, "Label2", 40, 240, 7, 20, "-");
  Label3 = MakeLabel(this, "Label3", 72, 152, 11, 20, "0");

  Shape1 = new TShape(this);
  Shape1->SetName("Shape1");
  Shape1->SetParent(this);
  Shape1->SetBounds(1, 64, 89, 193);
  Shape1->SetPen({clBlack, 1});
  Shape1->SetBrush({clWhite, bsClear});

  NewTrackBar1 = new slider::TNewTrackBar(this);
  NewTrackBar1->SetParent(this);
  slider::TNewTrackBarDefinition slider;
  slider.Name = "NewTrackBar1";
  slider.Left = 18;
  slider.Top = 90;
  slider.Width = 50;
  slider.Height = 151;
  slider.BevelOuter = bvNone;
  slider.Orientation = slider::trVertical;
  slider.Glyph = GripPicture();
  slider.Scale = 20;
  slider.ScaleRound = true;
  slider.Position = 0;
  slider.Version = "1.21  Quorvex";
  slider.OnCurseurMove = [this](TObject* s, Word p) { NewTrackBar1CurseurMove(s, p); };
  slider.OnCurseurUp = [this](TObject* s, TMouseButton b) { NewTrackBar1CurseurUp(s, b); };
  slider.BackColor = clBtnFace;
  slider.ScaleColor = clBtnShadow;
  slider.Range = 6;
  slider::ReadNewTrackBar(*NewTrackBar1, slider);
  // A value set from an assistive technology holds the jog there until the centre is set.
  NewTrackBar1->SetAccessibleRest(kJogCentre);
  NewTrackBar1->SetAccessibleDescription(
      "L avance, J recule, K arrête ; maintenir Haut ou Bas pour avancer ou reculer, Maj ou Page haut ou Page bas "
      "pour aller plus vite");

  BitBtn1 = new TBitBtn(this);
  BitBtn1->SetName("BitBtn1");
  BitBtn1->SetParent(this);
  BitBtn1->SetBounds(8, 288, 75, 25);
  BitBtn1->SetKind(bkClose);
  BitBtn1->SetTabOrder(1);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(500);
  Timer1->SetEnabled(true);
  Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

  // What screen readers are told of the frames. It is no part of the stored definition: the
  // window object holds it itself, so the window's components stay those defined above.
  FAnnouncer = std::make_unique<TAnnouncer>(nullptr);
  FAnnouncer->SetParent(this);
  // One frame's announcement at most per step of the slowest jog.
  FAnnouncer->SetMinimumGap(std::chrono::milliseconds(650));
}

}  // namespace viewer
