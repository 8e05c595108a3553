// Top-level windows on Qt: a fixed single border with system menu and minimise box only, and
// the window's keys seen before its focused widget sees them.
#include "platform/qt/QtWindow.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <vector>

#include "platform/core/Form.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtPaint.h"

namespace platform {
namespace {

Word KeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<Word>(key);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: return 0;
  }
}

TShiftState ShiftOf(Qt::KeyboardModifiers mods) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

// Sees the keys of a window before its focused widget does, and the window's deactivation.
//
// A key held down repeats: the X server sends a release and a press for each repeat, which Qt
// flags as auto-repeats, or presses alone to a program that asks for them (KeyRepeat.h). While an assistive technology listens, though, Qt hands every key to
// it first over the accessibility bus and delivers it once answered, and then its flags
// cannot be trusted: a held key often looks released and pressed again, and the last release
// of a key may come flagged as a repeat. So, while assistive technologies are active, the
// release of a key whose press the window took is held back for a moment, flagged or not: a
// press of the same key within it makes both an auto-repeat, and without one it is a release.
class KeyPreview : public QObject {
 public:
  KeyPreview(TForm* form, QWidget* window) : FForm(form), FWindow(window) {
    FHeld.setSingleShot(true);
    FHeld.setInterval(kRepeatWindow);
    connect(&FHeld, &QTimer::timeout, this, [this] { ReleaseHeld(); });
  }

  // Longer than the accessibility bus keeps a key from the program: it delivers each key at
  // most 100 ms after it took it.
  static constexpr std::chrono::milliseconds kRepeatWindow{120};

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool leaving = type == QEvent::WindowDeactivate || type == QEvent::Hide;
    if (!key && !leaving) return false;
    QWidget* w = FWindow;
    if (leaving) {
      if (object == w) {
        ReleaseHeld();
        FForm->HandleDeactivate();
      }
      return false;
    }
    if (object != w->windowHandle()) return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    const Word k = KeyOf(e->key());
    const TShiftState shift = ShiftOf(e->modifiers());
    const bool press = type == QEvent::KeyPress;
    if (FHolding) {
      if (press && k == FHeldKey) {
        // The release held back was an auto-repeat's, and so is this press.
        FHolding = false;
        FHeld.stop();
        return FForm->HandleKey(true, true, k, shift);
      }
      ReleaseHeld();
    }
    if (!press && k != 0 && FTaken.contains(k) && QAccessible::isActive()) {
      FHolding = true;
      FHeldKey = k;
      FHeldShift = shift;
      FHeld.start();
      return true;
    }
    const bool taken = FForm->HandleKey(press, e->isAutoRepeat(), k, shift);
    if (press && taken) FTaken.insert(k);
    if (press && !taken) FTaken.remove(k);
    return taken;
  }

 private:
  void ReleaseHeld() {
    if (!FHolding) return;
    FHolding = false;
    FHeld.stop();
    FForm->HandleKey(false, false, FHeldKey, FHeldShift);
  }

  TForm* FForm;
  QWidget* FWindow;   // the form's, which outlives this filter
  QSet<Word> FTaken;  // keys whose latest press the window took
  QTimer FHeld;       // ends the moment a release is held back
  bool FHolding = false;
  Word FHeldKey = 0;
  TShiftState FHeldShift = 0;
};

}  // namespace

QtWindow::QtWindow(TForm& form) : ControlWidget(&form), FKeyPreview(std::make_unique<KeyPreview>(&form, this)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(FKeyPreview.get());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The filter goes before the window; Qt forgets it when it is destroyed.
QtWindow::~QtWindow() { FKeyPreview.reset(); }

void QtWindow::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void QtWindow::SetFont(const TFont& font) { QWidget::setFont(ToQFont(font)); }

void QtWindow::SetIcon(int width, int height, const TColor* pixels, TColor transparent) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TColor c = pixels[static_cast<size_t>(y) * width + x];
      image.setPixel(x, y, c == transparent ? qRgba(0, 0, 0, 0) : (ToQRgb(c) | 0xFF000000u));
    }
  }
  setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

void QtWindow::Place(int left, int top, int width, int height) {
  move(left, top);
  if (width > 0 && height > 0) setFixedSize(width, height);
}

void QtWindow::Show() {
  show();
  // The first control that takes the keyboard has the focus from the start.
  if (QWidget* first = nextInFocusChain(); first != nullptr && first != this) {
    if (first->focusPolicy() & Qt::TabFocus) first->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void QtWindow::Close() { close(); }

}  // namespace platform
