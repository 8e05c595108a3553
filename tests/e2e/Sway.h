// A private Wayland desktop for end-to-end tests: Debian's sway run headless, with screenshots
// by grim, the window tree from swaymsg, keys from wtype and the pointer from the tests' own
// virtual pointer client.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Desktop.h"

namespace e2e {

// One top-level window of the tree.
struct SwayWindow {
  qint64 Id = 0;
  QString Title;
  QString AppId;
  QRect Rect;  // the client area on the screen: windows have no borders on this desktop
  bool Focused = false;
};

class SwayDesktop : public Desktop {
 public:
  SwayDesktop() = default;
  SwayDesktop(const SwayDesktop&) = delete;
  SwayDesktop& operator=(const SwayDesktop&) = delete;
  ~SwayDesktop() override { Stop(); }

  // Why the tests cannot run here (sway or a tool missing), or empty.
  static std::string Missing();
  // Starts sway on a 1024 x 768 headless output and the virtual pointer; on failure returns
  // false with the reason in error.
  bool Start(std::string& error);
  void Stop();

  void AddEnvironment(QProcessEnvironment& env) const override;
  QImage Grab(const QRect& rect) override;
  bool IsBare(QRgb colour) const override { return (colour & 0xFFFFFF) == (FBare & 0xFFFFFF); }
  std::string FindViewer(QRect& client, QString& id) override;
  std::string Focus(const QString& id) override;
  std::string MovePointer(QPoint to) override;
  std::string PressButton() override { return Pointer("press"); }
  std::string ReleaseButton() override { return Pointer("release"); }
  std::unique_ptr<QProcess> HoldKey(const QString& key, milliseconds hold) override;
  std::string TapKeys(const QStringList& keys) override;

  // The program's top-level windows as the compositor has them, in stacking order (the last
  // is on top), and swaymsg's complaint when it could not tell.
  std::vector<SwayWindow> Windows(std::string* error = nullptr) const;
  // Types one key (press and release), as wtype names it.
  std::string TypeKey(const QString& key) const;

 private:
  QProcessEnvironment ToolEnvironment() const;
  std::string Pointer(const QString& command);

  QString FDir;      // sway's home and configuration
  QString FSocket;   // the Wayland socket, by its full path
  QString FIpc;      // sway's IPC socket
  QRgb FBare = 0;    // what the screen shows where no window is
  QProcess FSway;
  QProcess FPointer;
};

}  // namespace e2e
