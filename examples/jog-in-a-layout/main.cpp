// Shows the jog window until it is closed.
#include <QApplication>

#include "JogWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  JogWindow window;
  window.resize(300, 220);
  window.show();
  return QApplication::exec();
}
