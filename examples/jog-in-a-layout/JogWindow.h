// A main window with the jog slider beside a label that says what the slider reports.
#pragma once

#include <QMainWindow>

class QLabel;

namespace slider {
class NewTrackBarWidget;
}

class JogWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit JogWindow(QWidget* parent = nullptr);

 private:
  slider::NewTrackBarWidget* FJog;
  QLabel* FStatus;
};
