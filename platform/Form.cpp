// Top-level windows: a fixed single border with system menu and minimise box only.
#include "platform/Form.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "platform/Colors.h"
#include "platform/Guard.h"

namespace platform {

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  QWidget* w = Widget();
  w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // Qt does not erase the background before a paint, so PaintControl has to fill the whole window
  // itself.
  w->setAttribute(Qt::WA_OpaquePaintEvent);
}

TForm::~TForm() = default;

// The form's own Loaded runs before those of the components it owns directly, and OnCreate comes
// last, so its handler finds them all loaded.
void TForm::Create() {
  ReadDefinition();
  Loaded();
  // A copy, because a Loaded that creates a component owned by the form would grow the list and
  // invalidate iterators into it.
  const std::vector<TComponent*> defined(Components().begin(), Components().end());
  for (TComponent* c : defined) c->Loaded();
  Guarded([this] {
    if (OnCreate) OnCreate(this);
  });
}

void TForm::SetCaption(const std::string& v) {
  FCaption = v;
  if (QWidget* w = Widget()) w->setWindowTitle(QString::fromStdString(v));
}

void TForm::SetColor(TColor v) {
  FColor = v;
  Invalidate();
}

void TForm::SetFont(const TFont& f) {
  FFont = f;
  if (QWidget* w = Widget()) w->setFont(ToQFont(f));
}

void TForm::SetIcon(const TBitmapData& icon, TColor transparent) {
  QWidget* w = Widget();
  if (w == nullptr || icon.Width <= 0 || icon.Height <= 0) return;
  QImage image(icon.Width, icon.Height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.Height; ++y) {
    for (int x = 0; x < icon.Width; ++x) {
      // Pixels must hold Width × Height entries, row by row: at width 16, x 3, y 2 reads entry 35.
      const TColor c = icon.Pixels[static_cast<size_t>(y) * icon.Width + x];
      // The key is compared with the stored value before conversion; every other pixel gets full
      // alpha.
      image.setPixel(x, y, c == transparent ? qRgba(0, 0, 0, 0) : (ToQRgb(c) | 0xFF000000u));
    }
  }
  w->setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

void TForm::SetClientSize(int width, int height) {
  FClientWidth = width;
  FClientHeight = height;
  UpdateWidget();
}

// The size comes from the client size, not from Width() and Height(); until both its sides are
// positive, only the position is applied.
void TForm::UpdateWidget() {
  QWidget* w = Widget();
  if (w == nullptr) return;
  w->move(Left(), Top());
  if (FClientWidth > 0 && FClientHeight > 0) w->setFixedSize(FClientWidth, FClientHeight);
}

void TForm::PaintControl(QPainter& painter) {
  // Covers the widget's actual size, which SetClientSize sets without touching Width() and
  // Height().
  painter.fillRect(QRect(QPoint(0, 0), Widget()->size()), ToQColor(FColor));
}

void TForm::Show() {
  QWidget* w = Widget();
  if (w == nullptr) return;
  w->show();
  // The first control that takes the keyboard has the focus from the start.
  if (QWidget* first = w->nextInFocusChain(); first != nullptr && first != w) {
    if (first->focusPolicy() & Qt::TabFocus) first->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void TForm::Close() {
  if (QWidget* w = Widget()) w->close();
}

}  // namespace platform
