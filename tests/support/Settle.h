// Waiting for Qt to catch up with a test: the repaints asked for so far delivered, and paints
// counted as they reach a widget.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace testing_support {

// Delivers every event posted so far, the repaints asked for included, and what delivering
// them posts in turn, until a round delivers no paint and no update request. Fails the test
// when repaints keep coming.
void Settle();

// Counts the paints that reach a widget while the counter lives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
  ~PaintCounter() override {
    if (FWidget) FWidget->removeEventFilter(this);
  }
  PaintCounter(const PaintCounter&) = delete;
  PaintCounter& operator=(const PaintCounter&) = delete;

  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QPointer<QWidget> FWidget;
};

}  // namespace testing_support
