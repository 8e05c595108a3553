// The button over QPushButton: Enter, Space and its access key press it, alone or with Alt.
#include "platform/BitBtn.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

#include "platform/Guard.h"

namespace platform {
namespace {

class ButtonWidget : public QPushButton {
 public:
  explicit ButtonWidget(TBitBtn* owner) : FOwner(owner) {
    setFocusPolicy(Qt::StrongFocus);
    // Enter is handled in keyPressEvent, so a dialog must not also treat this button as its
    // automatic default.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, [this] {
      if (FOwner) FOwner->Press();
    });
  }
  void Detach() { FOwner = nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Enter on the number pad carries KeypadModifier; without the mask it would not count as Enter
    // alone.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if ((enter && mods == Qt::NoModifier) || IsAccessKey(*e)) {
      // Shows the button pressed for a moment, then emits clicked, so a key reaches Press by the
      // same path as the mouse.
      animateClick();
      return;
    }
    if (e->key() == Qt::Key_Escape) return;  // the window has no cancel action
    QPushButton::keyPressEvent(e);
  }

 private:
  // The letter after "&" in the caption, typed alone or with Alt.
  bool IsAccessKey(const QKeyEvent& e) const {
    // For "&Fermer", amp is 0 and the letter is F: f or Alt+F matches, Ctrl+F or Shift+F does not.
    // A caption with no "&", or with its first one at the very end, has no access key.
    const QString t = text();
    const int amp = t.indexOf('&');
    if (amp < 0 || amp + 1 >= t.size()) return false;
    const auto mods = e.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::AltModifier) return false;
    return e.text().compare(QString(t[amp + 1]), Qt::CaseInsensitive) == 0;
  }

  TBitBtn* FOwner;
};

}  // namespace

// The widget receives this before the button is fully built; it only stores the pointer and first
// uses it on a click.
TBitBtn::TBitBtn(TComponent* AOwner) : TWinControl(AOwner, new ButtonWidget(this)) {
  SetBounds(0, 0, 75, 25);
}

void TBitBtn::SetKind(TBitBtnKind v) {
  FKind = v;
  if (FKind == bkClose) {
    // Replaces any caption set earlier, so a different one must be set after the kind.
    SetCaption("&Fermer");
    if (auto* b = static_cast<QPushButton*>(Widget())) {
      b->setIcon(b->style()->standardIcon(QStyle::SP_DialogCloseButton));
    }
  }
}

void TBitBtn::SetCaption(const std::string& v) {
  FCaption = v;
  if (auto* b = static_cast<QPushButton*>(Widget())) b->setText(QString::fromStdString(v));
}

void TBitBtn::SetFont(const TFont& f) {
  if (QWidget* w = Widget()) w->setFont(ToQFont(f));
}

void TBitBtn::Press() {
  Guarded([this] {
    if (FKind == bkClose) {
      // The window is asked to close before OnClick runs, and OnClick runs even if the window
      // refuses.
      if (QWidget* w = Widget()) w->window()->close();
    }
    if (OnClick) OnClick(this);
  });
}

}  // namespace platform
