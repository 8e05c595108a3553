// A private Xvfb server for the end-to-end test, on a display number the server picks itself.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/e2e/Desktop.h"

namespace e2e {

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { Stop(); }

  // Starts Xvfb on a free display and waits until it accepts clients. On failure returns false
  // with the reason in error.
  bool Start(std::string& error);
  // Terminates the server and reaps it; does nothing when it is not running.
  void Stop();

  // ":N", for DISPLAY.
  std::string DisplayName() const {
    std::string name = std::to_string(FDisplay);
    name.insert(name.begin(), ':');
    return name;
  }

 private:
  pid_t FPid = -1;
  int FDisplay = -1;
};

// The X display as its user meets it, with no window manager: screenshots through Qt, input
// through xdotool. Windows stand exactly where they ask to.
class X11Desktop : public Desktop {
 public:
  void AddEnvironment(QProcessEnvironment& env) const override { env.insert("QT_QPA_PLATFORM", "xcb"); }
  QImage Grab(const QRect& rect) override;
  bool IsBare(QRgb colour) const override { return (colour & 0xFFFFFF) == 0; }  // the black root
  std::string FindViewer(QRect& client, QString& id) override;
  std::string Focus(const QString& id) override;
  std::string MovePointer(QPoint to) override;
  std::string PressButton() override;
  std::string ReleaseButton() override;
  std::unique_ptr<QProcess> HoldKey(const QString& key, milliseconds hold) override;
  std::string TapKeys(const QStringList& keys) override;
  // Where the window of that id stands, its client area, as xwininfo reads it.
  static QRect Geometry(const QString& id);
};

}  // namespace e2e
