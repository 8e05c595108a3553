// The Qt widgets behind controls: QtPeerOf<W> makes any QWidget class a control's peer, and
// ControlWidget, the generic one, forwards painting, mouse input and grab loss to its control.
#pragma once

#include <QWidget>
#include <QWindow>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Controls.h"
#include "platform/qt/QtWidget.h"

namespace platform {

// Gives widget the accessible texts now if an assistive technology listens, else once one
// starts: with none, Qt would make an interface at each change only to pass it to no one.
NEWTRACKBAR_EXPORT void PublishAccessibleTexts(QWidget& widget, const std::string& name, const std::string& description);
// widget is going away: texts that wait for it are dropped. Both are exported for the
// program's button, whose peer is made outside the library.
NEWTRACKBAR_EXPORT void ForgetAccessibleTexts(QWidget& widget);
// Tells assistive technologies that change happened to the facts of control, which widget
// stands for.
NEWTRACKBAR_EXPORT void NotifyAccessibleChange(QWidget& widget, const TControl& control, TAccessibleChange change);

template <class W>
class QtPeerOf : public W, public TControlPeer {
 public:
  explicit QtPeerOf(TControl* control) : FControl(control) {}
  ~QtPeerOf() override {
    ForgetAccessibleTexts(*this);
    if (FControl != nullptr) FControl->PeerDestroyed();
  }
  QtPeerOf(const QtPeerOf&) = delete;
  QtPeerOf& operator=(const QtPeerOf&) = delete;

  TControl* Control() const { return FControl; }

  void Detach() override { FControl = nullptr; }
  void SetParent(TControlPeer* parent) override { this->setParent(dynamic_cast<QWidget*>(parent)); }
  void SetBounds(const TRect& r) override { this->setGeometry(r.Left, r.Top, r.Width(), r.Height()); }
  void SetShown(bool shown) override {
    if (this->isHidden() == shown) this->setVisible(shown);
  }
  void Invalidate() override { this->update(); }
  bool CanPaintNow() const override {
    const QWindow* window = this->isVisible() ? this->window()->windowHandle() : nullptr;
    return window != nullptr && window->isExposed();
  }
  void PaintNow() override { this->repaint(); }
  bool Opaque() const override { return this->testAttribute(Qt::WA_OpaquePaintEvent); }
  void SetOpaque(bool opaque) override { this->setAttribute(Qt::WA_OpaquePaintEvent, opaque); }
  void SetMouseTransparent(bool transparent) override {
    this->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
  }
  void SetAccessibleTexts(const std::string& name, const std::string& description) override {
    PublishAccessibleTexts(*this, name, description);
  }
  void NotifyAccessible(TAccessibleChange change) override {
    if (FControl != nullptr) NotifyAccessibleChange(*this, *FControl, change);
  }

 private:
  TControl* FControl;
};

class ControlWidget : public QtPeerOf<QWidget> {
 public:
  explicit ControlWidget(TControl* control);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace platform
