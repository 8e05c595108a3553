// Top-level windows: a caption, a colour, a font, an icon and a fixed client size, over the
// backend's window peer; the window's keys reach it before the control with the focus.
#include "platform/core/Form.h"

#include <vector>

#include "platform/core/Guard.h"
#include "platform/core/SystemColors.h"

namespace platform {

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, Backend().NewWindow(*this)) {}

TForm::~TForm() = default;

TWindowPeer* TForm::Window() const { return dynamic_cast<TWindowPeer*>(Peer()); }

bool TForm::HandleKey(bool press, bool autoRepeat, Word key, TShiftState shift) {
  if (key == 0) return false;
  Word k = key;
  if (press) {
    Guarded([&] {
      if (OnKeyDown) OnKeyDown(this, k, shift);
    });
    return k == 0;
  }
  // An auto-repeat's release is no release: the key is still held.
  if (autoRepeat) return false;
  Guarded([&] {
    if (OnKeyUp) OnKeyUp(this, k, shift);
  });
  return k == 0;
}

void TForm::HandleDeactivate() {
  Guarded([&] {
    if (OnDeactivate) OnDeactivate(this);
  });
}

void TForm::Create() {
  ReadDefinition();
  Loaded();
  const std::vector<TComponent*> defined(Components().begin(), Components().end());
  for (TComponent* c : defined) c->Loaded();
  Guarded([this] {
    if (OnCreate) OnCreate(this);
  });
}

void TForm::SetCaption(const std::string& v) {
  FCaption = v;
  if (TWindowPeer* w = Window()) w->SetCaption(v);
}

void TForm::SetColor(TColor v) {
  FColor = v;
  Invalidate();
}

void TForm::SetFont(const TFont& f) {
  FFont = f;
  if (TWindowPeer* w = Window()) w->SetFont(f);
}

void TForm::SetIcon(const TBitmapData& icon, TColor transparent) {
  TWindowPeer* w = Window();
  if (w == nullptr || icon.Width <= 0 || icon.Height <= 0 ||
      icon.Pixels.size() < static_cast<size_t>(icon.Width) * icon.Height) {
    return;
  }
  w->SetIcon(icon.Width, icon.Height, icon.Pixels.data(), transparent);
}

void TForm::SetClientSize(int width, int height) {
  FClientWidth = width;
  FClientHeight = height;
  UpdateWidget();
}

void TForm::UpdateWidget() {
  if (TWindowPeer* w = Window()) w->Place(Left(), Top(), FClientWidth, FClientHeight);
}

void TForm::PaintControl(TPaintPeer& peer) {
  const TPoint size = peer.Size();
  peer.FillRect({0, 0, size.X, size.Y}, ColorToRGB(FColor));
}

TAccessibleFacts TForm::AccessibleFacts() const {
  TAccessibleFacts facts = TWinControl::AccessibleFacts();
  facts.Role = TAccessibleRole::Window;
  if (facts.Name.empty()) facts.Name = FCaption;
  return facts;
}

void TForm::Show() {
  TWindowPeer* w = Window();
  if (w == nullptr) return;
  FOpened = true;
  w->Show();
}

void TForm::Close() {
  if (TWindowPeer* w = Window()) w->Close();
}

}  // namespace platform
