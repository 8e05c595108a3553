// The button over QPushButton: Enter, Space and its access key press it, alone or with Alt.
#include "platform/qt/QtButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyle>

#include "platform/qt/ControlWidget.h"
#include "platform/qt/QtPaint.h"

namespace platform {
namespace {

class ButtonWidget : public QtPeerOf<QPushButton>, public TButtonPeer {
 public:
  ButtonWidget(TControl* owner, std::function<void()> press) : QtPeerOf<QPushButton>(owner), FPress(std::move(press)) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, [this] {
      if (Control() != nullptr && FPress) FPress();
    });
  }
  const TControl* Owner() const { return Control(); }

  void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
  void SetFont(const TFont& font) override { setFont(ToQFont(font)); }
  void SetCloseGlyph() override { setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton)); }
  void CloseWindow() override { window()->close(); }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if ((enter && mods == Qt::NoModifier) || IsAccessKey(*e)) {
      animateClick();
      return;
    }
    if (e->key() == Qt::Key_Escape) return;  // the window has no cancel action
    QPushButton::keyPressEvent(e);
  }

 private:
  // The letter after "&" in the caption, typed alone or with Alt.
  bool IsAccessKey(const QKeyEvent& e) const {
    const QString t = text();
    const int amp = t.indexOf('&');
    if (amp < 0 || amp + 1 >= t.size()) return false;
    const auto mods = e.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::AltModifier) return false;
    return e.text().compare(QString(t[amp + 1]), Qt::CaseInsensitive) == 0;
  }

  std::function<void()> FPress;
};

// What assistive technologies see of the button: a push button named by its caption, whose
// one action presses it as Enter does. Focus is the keyboard's business: an offered SetFocus
// would do nothing while the window does not have the keyboard.
class AccessibleButton : public QAccessibleWidget {
 public:
  explicit AccessibleButton(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  // The button's own texts, which Qt's widget gets only while an assistive technology listens.
  QString text(QAccessible::Text t) const override {
    const TControl* owner = static_cast<const ButtonWidget*>(widget())->Owner();
    if (t == QAccessible::Name) {
      if (owner == nullptr || owner->AccessibleName().empty()) return Caption();
      return QString::fromStdString(owner->AccessibleName());
    }
    if (t == QAccessible::Description && owner != nullptr) return QString::fromStdString(owner->AccessibleDescription());
    if (t == QAccessible::Accelerator) return AccessKey();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = Button()->isDown();
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction() && Button()->isEnabled()) Button()->animateClick();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action != pressAction() || AccessKey().isEmpty()) return {};
    return {AccessKey()};
  }

 private:
  QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }
  // The caption as shown: an access key's "&" left out, a doubled one shown once.
  QString Caption() const { return Button()->text().remove(QRegularExpression("&(?!&)")); }
  QString AccessKey() const { return QKeySequence::mnemonic(Button()->text()).toString(QKeySequence::PortableText); }
};

QAccessibleInterface* ButtonFactory(const QString&, QObject* object) {
  auto* button = dynamic_cast<ButtonWidget*>(object);
  return button != nullptr ? new AccessibleButton(button) : nullptr;
}

}  // namespace

TControlPeer* NewQtButton(TControl& button, std::function<void()> press) {
  static const bool installed = [] {
    QAccessible::installFactory(ButtonFactory);
    return true;
  }();
  (void)installed;
  return new ButtonWidget(&button, std::move(press));
}

}  // namespace platform
