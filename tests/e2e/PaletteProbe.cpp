// A plain Qt program that sets no style and no palette: what it prints is what the desktop's
// scheme gives any Qt program started in the same environment. It prints its style, the
// active colours of its palette, one "role #rrggbb" a line, and the face of a push button of the
// viewer's close button's size as the screen shows it (just inside its left edge, half-way
// down, clear of its text and icon), then ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

void Say(const char* role, const QColor& c) { std::printf("%s %s\n", role, qPrintable(c.name())); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("style %s\n", qPrintable(QApplication::style()->name()));
  const QPalette p = QApplication::palette();
  Say("Window", p.color(QPalette::Active, QPalette::Window));
  Say("WindowText", p.color(QPalette::Active, QPalette::WindowText));
  Say("Button", p.color(QPalette::Active, QPalette::Button));
  Say("ButtonText", p.color(QPalette::Active, QPalette::ButtonText));
  Say("Light", p.color(QPalette::Active, QPalette::Light));
  Say("Dark", p.color(QPalette::Active, QPalette::Dark));
  Say("Base", p.color(QPalette::Active, QPalette::Base));
  // A push button as the viewer's close button is, in a window of its own with the keyboard
  // focus, read back from the screen (beside the viewer's window): a style may paint a widget
  // that is not on show in another state.
  QWidget window;
  window.setWindowTitle(QStringLiteral("Plain Qt"));
  window.setGeometry(900, 600, 100, 40);
  auto* button = new QPushButton(QStringLiteral("Fermer"), &window);
  button->setIcon(button->style()->standardIcon(QStyle::SP_DialogCloseButton));
  button->setGeometry(8, 8, 75, 25);
  window.show();
  button->setFocus();
  // Read a while after it is first exposed, once it is painted.
  QElapsedTimer shown;
  shown.start();
  while (!window.windowHandle()->isExposed() && shown.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Read before the program quits, which closes its windows.
  QTimer::singleShot(300, &app, [&] {
    const QPoint face = button->mapToGlobal(QPoint(3, button->height() / 2));
    const QImage screen = window.screen()->grabWindow(0, face.x(), face.y(), 1, 1).toImage();
    Say("PushButton", QColor(screen.pixel(0, 0)));
    QApplication::quit();
  });
  QApplication::exec();
  std::fflush(stdout);
  return 0;
}
