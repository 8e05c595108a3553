// The generic QWidget behind a control: forwards painting, mouse input and grab loss.
#pragma once

#include <QWidget>

namespace platform {

class TControl;

class ControlWidget : public QWidget {
 public:
  explicit ControlWidget(TControl* control);
  // The control is going away; no more calls into it.
  void Detach() { FControl = nullptr; }
  TControl* Control() const { return FControl; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TControl* FControl;
};

}  // namespace platform
