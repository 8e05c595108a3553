// The slider and a label in a QHBoxLayout: each move of the thumb, by the pointer or by keys,
// shows its value, and the release says "released" and lets the thumb spring back to the centre.
#include "JogWindow.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <newtrackbar/NewTrackBarWidget.h>

namespace {

// A grip for the thumb, 28 × 31: 30 rows of picture over a key row that names the colours
// to replace, in order: the slider's background, black, and the palette's button face,
// shadow and highlight. Painting with the key colours makes the grip follow the palette.
QImage Grip() {
  const QColor background(123, 123, 0), black(0, 0, 0), face(192, 192, 192), shadow(128, 128, 128),
      light(255, 255, 255);
  QImage grip(28, 31, QImage::Format_RGB32);
  grip.fill(background);
  QPainter p(&grip);
  p.fillRect(2, 2, 24, 26, face);
  p.setPen(light);
  p.drawLine(2, 2, 25, 2);
  p.drawLine(2, 2, 2, 27);
  p.setPen(shadow);
  p.drawLine(3, 27, 25, 27);
  p.drawLine(25, 3, 25, 27);
  p.setPen(black);
  for (int y = 11; y <= 19; y += 4) p.drawLine(7, y, 20, y);
  const QColor keys[] = {background, black, face, shadow, light};
  for (int x = 0; x < 5; ++x) {
    p.setPen(keys[x]);
    p.drawPoint(x, 30);
  }
  return grip;
}

}  // namespace

JogWindow::JogWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Jog in a layout");
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);

  FJog = new slider::NewTrackBarWidget(central);
  FJog->setObjectName("jog");
  FJog->setGlyph(Grip());
  FJog->setRange(6);
  FJog->setPosition(3);
  FJog->setAccessibleName("Jog");
  // The thumb springs back on release, so a value set by an assistive technology would not
  // hold: none is offered.
  FJog->setAccessibleValueSettable(false);

  FStatus = new QLabel("Drag the thumb, or hold Up or Down", central);
  FStatus->setObjectName("status");
  FStatus->setMinimumWidth(180);

  layout->addWidget(FJog);
  layout->addWidget(FStatus, 1);
  setCentralWidget(central);

  connect(FJog, &slider::NewTrackBarWidget::curseurMove, this,
          [this](int position) { FStatus->setText(QString::number(position)); });
  connect(FJog, &slider::NewTrackBarWidget::curseurUp, this, [this](Qt::MouseButton) {
    FStatus->setText("released");
    FJog->setPosition(3);  // back to the centre, as a jog control does
  });
}
