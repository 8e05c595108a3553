// The slider's Qt face: properties written through the control's own write rules, the
// control's events passed on as signals, and the control kept at the widget's size.
#include "slider/NewTrackBarWidget.h"

#include <QPointer>
#include <QResizeEvent>
#include <algorithm>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "slider/UNewTrackBar.h"

namespace slider {
namespace {

using namespace platform;

// The size of a new control, vertical; a horizontal one is turned.
constexpr int kAcross = 50;
constexpr int kAlong = 185;

// The control placed on a plain Qt widget instead of a window of the component layer: it
// fills the widget and is shown whenever the widget is.
class HostedTrackBar : public TNewTrackBar {
 public:
  explicit HostedTrackBar(QWidget* host) : TNewTrackBar(nullptr) {
    Widget()->setParent(host);
    UpdateWidget();
  }

 protected:
  void UpdateWidget() override {
    QWidget* w = Widget();
    if (w == nullptr) return;
    w->setGeometry(Left(), Top(), Width(), Height());
    w->setVisible(Visible());
  }
};

Qt::MouseButton QtButton(TMouseButton b) {
  switch (b) {
    case mbRight:
      return Qt::RightButton;
    case mbMiddle:
      return Qt::MiddleButton;
    case mbLeft:
      break;
  }
  return Qt::LeftButton;
}

Word ToWord(int v) { return static_cast<Word>(std::clamp(v, 0, 0xFFFF)); }

TColor PlainOr(const QColor& c, TColor fallback) { return c.isValid() ? FromQRgb(c.rgb()) : fallback; }

}  // namespace

NewTrackBarWidget::NewTrackBarWidget(QWidget* parent)
    : QWidget(parent), FControl(std::make_unique<HostedTrackBar>(this)) {
  FReportedPosition = FControl->Position();
  resize(FControl->Width(), FControl->Height());
  UpdateSizePolicy();

  FControl->SetOnCurseurDown([this](TObject*, TMouseButton b) { emit curseurDown(QtButton(b)); });
  FControl->SetOnCurseurUp([this](TObject*, TMouseButton b) { emit curseurUp(QtButton(b)); });
  FControl->SetOnCurseurClick([this](TObject*) { emit curseurClick(); });
  FControl->SetOnCurseurMove([this](TObject*, Word p) {
    // A slot of positionChanged may delete this widget; then nobody is left to report the move.
    const QPointer<NewTrackBarWidget> alive(this);
    ReportPosition();
    if (alive) emit curseurMove(p);
  });
}

// The control goes first: its widgets are children of this one.
NewTrackBarWidget::~NewTrackBarWidget() { FControl.reset(); }

Qt::Orientation NewTrackBarWidget::orientation() const {
  return FControl->Orientation() == trHorizontal ? Qt::Horizontal : Qt::Vertical;
}
int NewTrackBarWidget::position() const { return FControl->Position(); }
int NewTrackBarWidget::range() const { return FControl->Range(); }
int NewTrackBarWidget::scale() const { return FControl->Scale(); }
bool NewTrackBarWidget::scaleRound() const { return FControl->ScaleRound(); }
QImage NewTrackBarWidget::glyph() const { return FControl->Glyph().Image(); }
QColor NewTrackBarWidget::backColor() const { return ToQColor(FControl->BackColor()); }
QColor NewTrackBarWidget::scaleColor() const { return ToQColor(FControl->ScaleColor()); }
QString NewTrackBarWidget::version() const { return QString::fromStdString(FControl->Version()); }

QSize NewTrackBarWidget::sizeHint() const {
  return orientation() == Qt::Vertical ? QSize(kAcross, kAlong) : QSize(kAlong, kAcross);
}

QSize NewTrackBarWidget::minimumSizeHint() const {
  // Short of this the track has no length and the thumb cannot move.
  const TBitmap& g = FControl->Glyph();
  const bool vertical = orientation() == Qt::Vertical;
  const int thumbAlong = std::max(vertical ? g.Height() - 1 : g.Width(), 0);
  const int along = 2 * (thumbAlong / 2) + 10 + 2 * TNewTrackBar::Inset + 1;
  return vertical ? QSize(kAcross, along) : QSize(along, kAcross);
}

void NewTrackBarWidget::ReportPosition() {
  const int now = FControl->Position();
  if (now == FReportedPosition) return;
  FReportedPosition = now;
  emit positionChanged(now);
}

void NewTrackBarWidget::setOrientation(Qt::Orientation orientation) {
  const TTrackBarOrientation v = orientation == Qt::Horizontal ? trHorizontal : trVertical;
  const bool turned = v != FControl->Orientation();
  FControl->SetOrientation(v);
  if (!turned) return;
  // The control turned its own size; the widget keeps the size it was given (a layout or a
  // .ui file sets it), and offers the turned hint instead.
  FitControl();
  UpdateSizePolicy();
  updateGeometry();
}

void NewTrackBarWidget::setPosition(int position) {
  FControl->SetPosition(ToWord(position));
  ReportPosition();
}

void NewTrackBarWidget::setRange(int range) {
  FControl->SetRange(ToWord(range));
  ReportPosition();
}

void NewTrackBarWidget::setScale(int scale) {
  FControl->SetScale(static_cast<Byte>(std::clamp(scale, 0, 0xFF)));
}

void NewTrackBarWidget::setScaleRound(bool scaleRound) {
  FControl->SetScaleRound(scaleRound);
}

void NewTrackBarWidget::setGlyph(const QImage& glyph) {
  const QImage rgb = glyph.convertToFormat(QImage::Format_RGB32);
  TBitmapData data;
  data.Width = rgb.width();
  data.Height = rgb.height();
  data.Pixels.reserve(static_cast<size_t>(data.Width) * data.Height);
  for (int y = 0; y < data.Height; ++y) {
    for (int x = 0; x < data.Width; ++x) data.Pixels.push_back(FromQRgb(rgb.pixel(x, y)));
  }
  TBitmap b;
  ReadBitmapData(b, data);
  FControl->SetGlyph(b);
  updateGeometry();  // the thumb's size sets the smallest useful length
}

void NewTrackBarWidget::setBackColor(const QColor& color) {
  FControl->SetBackColor(PlainOr(color, clBtnFace));
}

void NewTrackBarWidget::resetBackColor() { setBackColor(QColor()); }

void NewTrackBarWidget::setScaleColor(const QColor& color) {
  FControl->SetScaleColor(PlainOr(color, clBtnShadow));
}

void NewTrackBarWidget::resetScaleColor() { setScaleColor(QColor()); }

void NewTrackBarWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitControl();
}

void NewTrackBarWidget::FitControl() {
  FControl->SetBounds(0, 0, width(), height());
  // A layout may resize the slider at any time; the thumb follows onto the new track.
  FControl->MarkLayoutStale();
  FControl->Invalidate();
}

void NewTrackBarWidget::UpdateSizePolicy() {
  if (orientation() == Qt::Vertical) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
}

}  // namespace slider
