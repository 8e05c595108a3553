// A text label on its parent's background; "&" marks the access key and is not shown.
#pragma once

#include "platform/core/Controls.h"

namespace platform {

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  TFont& Font() { return FCanvas.Font(); }
  void SetFont(const TFont& f);
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  // A label named by its caption as shown (an access key's "&" left out), unless an
  // accessible name is set.
  TAccessibleFacts AccessibleFacts() const override;

 protected:
  void PaintControl(TPaintPeer& peer) override;

 private:
  TControlCanvas FCanvas;
  std::string FCaption;
  TColor FColor = clBtnFace;
};

}  // namespace platform
