// A top-level window's peer on Qt: the generic control widget as a window of its own.
#pragma once

#include <QObject>
#include <memory>

#include "platform/qt/ControlWidget.h"

namespace platform {

class TForm;

class QtWindow : public ControlWidget, public TWindowPeer {
 public:
  explicit QtWindow(TForm& form);
  ~QtWindow() override;

  void SetCaption(const std::string& caption) override;
  void SetIcon(int width, int height, const TColor* pixels, TColor transparent) override;
  void SetFont(const TFont& font) override;
  void Place(int left, int top, int width, int height) override;
  void Show() override;
  void Close() override;

 private:
  std::unique_ptr<QObject> FKeyPreview;
};

}  // namespace platform
