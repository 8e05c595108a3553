// A push button with a glyph; the close kind closes the window it stands on.
#pragma once

#include "platform/core/Controls.h"

namespace platform {

enum TBitBtnKind { bkCustom, bkClose };

class TBitBtn : public TWinControl {
 public:
  explicit TBitBtn(TComponent* AOwner);

  TBitBtnKind Kind() const { return FKind; }
  // The close kind takes the caption "&Fermer" and the standard close glyph.
  void SetKind(TBitBtnKind v);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int v) { FTabOrder = v; }
  void SetFont(const TFont& f);

  // What pressing the button does: the close kind closes its window, then OnClick fires.
  void Press();

 private:
  TButtonPeer* Button() const;

  TBitBtnKind FKind = bkCustom;
  std::string FCaption;
  int FTabOrder = 0;
};

}  // namespace platform
