// Drags the example's slider with real mouse input through its window and reads its label:
// each move shows the value, the release says "released", and keys do the same. Exits 0 when
// it does.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "JogWindow.h"

namespace {

bool Says(const QLabel& label, const QString& text) {
  const bool ok = label.text() == text;
  std::printf("label \"%s\", expected \"%s\": %s\n", qPrintable(label.text()), qPrintable(text), ok ? "ok" : "wrong");
  return ok;
}

// Notes the first paint of the widgets it watches: the slider lays its thumb out on the track
// as it paints.
class PaintSeen : public QObject {
 public:
  bool seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) seen = true;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  JogWindow window;
  window.resize(300, 220);
  auto* jog = window.findChild<QWidget*>("jog");
  auto* status = window.findChild<QLabel*>("status");
  if (jog == nullptr || status == nullptr) return 2;
  // The slider paints through the widgets inside it.
  PaintSeen painted;
  for (QWidget* part : jog->findChildren<QWidget*>()) part->installEventFilter(&painted);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  if (!QTest::qWaitFor([&] { return painted.seen; })) return 2;

  // The thumb rests at the centre of the track, which is the centre of the slider.
  QWindow* w = window.windowHandle();
  const auto at = [&](int x, int y) { return jog->mapTo(&window, QPoint(x, y)); };
  const int x = jog->width() / 2;
  bool ok = jog->height() > 185;  // the layout let the track grow
  QTest::mousePress(w, Qt::LeftButton, {}, at(x, jog->height() / 2));
  QTest::mouseMove(w, at(x, 0));  // above the track: the top value
  ok = Says(*status, "6") && ok;
  QTest::mouseMove(w, at(x, jog->height() - 1));  // below it: the bottom value
  ok = Says(*status, "0") && ok;
  QTest::mouseRelease(w, Qt::LeftButton, {}, at(x, jog->height() - 1));
  ok = Says(*status, "released") && ok;
  ok = jog->property("position").toInt() == 3 && ok;  // sprung back

  // Keys work the thumb as the pointer does, once Tab has given the slider the focus.
  jog->setFocus(Qt::TabFocusReason);
  QTest::keyPress(jog, Qt::Key_Up);
  ok = Says(*status, "4") && ok;
  QTest::keyRelease(jog, Qt::Key_Up);
  ok = Says(*status, "released") && ok;
  ok = jog->property("position").toInt() == 3 && ok;
  return ok ? 0 : 1;
}
