// Settle: the event rounds that deliver pending repaints, watched by an application-wide filter.
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace testing_support {

namespace {

// Notes whether a round delivered anything that belongs to a repaint.
class RepaintWatch : public QObject {
 public:
  bool seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Paint:
      case QEvent::UpdateRequest:
      case QEvent::UpdateLater:
      case QEvent::LayoutRequest:
        seen = true;
        break;
      default:
        break;
    }
    return false;
  }
};

// More rounds than any chain of paints asking for paints takes; beyond, a repaint never ends.
constexpr int kRounds = 100;

}  // namespace

void Settle() {
  RepaintWatch watch;
  QCoreApplication::instance()->installEventFilter(&watch);
  bool quiet = false;
  for (int round = 0; round < kRounds && !quiet; ++round) {
    watch.seen = false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    quiet = !watch.seen;
  }
  QCoreApplication::instance()->removeEventFilter(&watch);
  if (!quiet) ADD_FAILURE() << "repaints were still asked for after " << kRounds << " rounds of events";
}

}  // namespace testing_support
