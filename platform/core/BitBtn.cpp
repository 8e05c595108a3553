// The push button over the backend's button peer; the close kind closes its window.
#include "platform/core/BitBtn.h"

#include "platform/core/Guard.h"

namespace platform {

TBitBtn::TBitBtn(TComponent* AOwner) : TWinControl(AOwner, Backend().NewButton(*this, [this] { Press(); })) {
  SetBounds(0, 0, 75, 25);
}

// Gives nullptr when the peer is not a button peer, so callers test the result before they use it.
TButtonPeer* TBitBtn::Button() const { return dynamic_cast<TButtonPeer*>(Peer()); }

void TBitBtn::SetKind(TBitBtnKind v) {
  FKind = v;
  // Going back to bkCustom changes only FKind: the caption and glyph set for the close kind stay.
  if (FKind == bkClose) {
    SetCaption("&Fermer");
    if (TButtonPeer* b = Button()) b->SetCloseGlyph();
  }
}

void TBitBtn::SetCaption(const std::string& v) {
  FCaption = v;
  if (TButtonPeer* b = Button()) b->SetCaption(v);
}

void TBitBtn::SetFont(const TFont& f) {
  if (TButtonPeer* b = Button()) b->SetFont(f);
}

void TBitBtn::Press() {
  // The close request goes out before OnClick, and both run inside one Guarded call.
  Guarded([this] {
    if (FKind == bkClose) {
      if (TButtonPeer* b = Button()) b->CloseWindow();
    }
    if (OnClick) OnClick(this);
  });
}

}  // namespace platform
