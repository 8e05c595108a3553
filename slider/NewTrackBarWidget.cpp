// The slider's Qt face: properties written through the control's own write rules, the
// control's events passed on as signals, keys and the wheel turned into drags of the thumb,
// colours resolved through the widget's palette, and the control kept at the widget's size.
#include "slider/NewTrackBarWidget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "slider/NewTrackBarAccessible.h"
#include "slider/UNewTrackBar.h"

namespace slider {
namespace {

using namespace platform;

// The size of a new control, vertical; a horizontal one is turned.
constexpr int kAcross = 50;
constexpr int kAlong = 185;
// The width of the ring in which the focus frame is drawn, inside the widget's edge.
constexpr int kFocusRing = 2;

// The colours a widget paints in: its own palette, in its own state.
TPaletteScope PaletteOf(const QWidget& w) {
  return TPaletteScope(w.palette(), w.isEnabled() ? QPalette::Active : QPalette::Disabled);
}

// The control placed on a plain Qt widget instead of a window of the component layer: it
// fills the widget and is shown whenever the widget is, paints in the widget's palette, and
// draws the widget's focus frame. Assistive technologies see the widget, not this control.
class HostedTrackBar : public TNewTrackBar {
 public:
  explicit HostedTrackBar(QWidget* host) : TNewTrackBar(nullptr), FHost(host) {
    Widget()->setParent(host);
    UpdateWidget();
  }

  TAccessibleFacts AccessibleFacts() const override {
    TAccessibleFacts facts;
    facts.Decorative = true;
    facts.ChildrenArePartsOfIt = true;
    return facts;
  }

 protected:
  void UpdateWidget() override {
    QWidget* w = Widget();
    if (w == nullptr) return;
    w->setGeometry(Left(), Top(), Width(), Height());
    w->setVisible(Visible());
  }

  void PaintControl(QPainter& painter) override {
    {
      const TPaletteScope scope = PaletteOf(*FHost);
      TNewTrackBar::PaintControl(painter);
    }
    if (!FHost->hasFocus()) return;
    // The style's focus frame, kept to a ring at the edge so that it does not veil the track.
    QStyleOptionFocusRect option;
    option.initFrom(FHost);
    option.rect = FHost->rect();
    option.backgroundColor = FHost->palette().color(QPalette::Button);
    painter.save();
    painter.setClipRegion(QRegion(option.rect) - QRegion(option.rect.adjusted(kFocusRing, kFocusRing, -kFocusRing,
                                                                                -kFocusRing)));
    FHost->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, FHost);
    painter.restore();
  }

 private:
  QWidget* FHost;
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

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;

// The widget's own thumb: a raised 16 × 19 button on the background, crossed by three ridges,
// drawn only in keys that follow the palette (background, button, light and dark), so that it
// stands out in every scheme, dark and high contrast included. The second key, black, is a
// colour the picture does not use.
TBitmapData DefaultGlyph() {
  constexpr TColor ground = RGBColor(0, 0, 255), unused = RGBColor(255, 0, 0), face = RGBColor(192, 192, 192),
                   shadow = RGBColor(128, 128, 128), light = RGBColor(255, 255, 255);
  constexpr int w = 20, h = 20, left = 2, right = 17, bottom = 18;
  TBitmapData d;
  d.Width = w;
  d.Height = h;
  d.Pixels.assign(static_cast<size_t>(w) * h, ground);
  const auto put = [&d](int x, int y, TColor c) { d.Pixels[static_cast<size_t>(y) * w + x] = c; };
  for (int y = 0; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool lit = y == 0 || x == left;
      const bool shaded = y == bottom || x == right;
      put(x, y, shaded ? shadow : lit ? light : face);
    }
  }
  for (const int ridge : {6, 9, 12}) {
    for (int x = left + 3; x <= right - 3; ++x) {
      put(x, ridge, light);
      put(x, ridge + 1, shadow);
    }
  }
  const TColor keys[] = {ground, unused, face, shadow, light};
  for (int k = 0; k < 5; ++k) put(k, h - 1, keys[k]);
  return d;
}

}  // namespace

NewTrackBarWidget::NewTrackBarWidget(QWidget* parent)
    : QWidget(parent), FControl(std::make_unique<HostedTrackBar>(this)) {
  InstallNewTrackBarAccessible();
  FReportedPosition = FControl->Position();
  resize(FControl->Width(), FControl->Height());
  UpdateSizePolicy();
  setFocusPolicy(Qt::StrongFocus);
  // A style sheet's background-color and color land on these roles, which are the slider's
  // background (button face) and its track and ticks (button shadow).
  setBackgroundRole(QPalette::Button);
  setForegroundRole(QPalette::Dark);
  FControl->Thumb()->Widget()->installEventFilter(this);
  ReadBitmapData(FControl->Glyph(), DefaultGlyph());
  Recolour();

  FControl->SetOnCurseurDown([this](TObject*, TMouseButton b) {
    const QPointer<NewTrackBarWidget> alive(this);
    ReportSliderDown();
    if (alive) emit curseurDown(QtButton(b));
  });
  FControl->SetOnCurseurUp([this](TObject*, TMouseButton b) {
    const QPointer<NewTrackBarWidget> alive(this);
    ReportSliderDown();
    if (alive) emit curseurUp(QtButton(b));
  });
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
QPixmap NewTrackBarWidget::thumbPicture() const { return QPixmap::fromImage(glyph()); }
QColor NewTrackBarWidget::backColor() const {
  const TPaletteScope scope = PaletteOf(*this);
  return ToQColor(FControl->BackColor());
}
QColor NewTrackBarWidget::scaleColor() const {
  const TPaletteScope scope = PaletteOf(*this);
  return ToQColor(FControl->ScaleColor());
}
bool NewTrackBarWidget::accessibleValueSettable() const { return FAccessibleValueSettable; }
bool NewTrackBarWidget::isSliderDown() const { return FControl->Dragging(); }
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
  // A value that is not offered is not announced either.
  if (FAccessibleValueSettable && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, now);
    QAccessible::updateAccessibility(&event);
  }
  emit positionChanged(now);
}

void NewTrackBarWidget::ReportSliderDown() {
  const bool now = FControl->Dragging();
  if (now == FReportedSliderDown) return;
  FReportedSliderDown = now;
  emit sliderDownChanged(now);
}

void NewTrackBarWidget::ReportColors() {
  const QPointer<NewTrackBarWidget> alive(this);
  const QColor back = backColor();
  if (back != FReportedBack) {
    FReportedBack = back;
    emit backColorChanged(back);
    if (!alive) return;
  }
  const QColor scale = scaleColor();
  if (scale != FReportedScale) {
    FReportedScale = scale;
    emit scaleColorChanged(scale);
  }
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
  emit orientationChanged(this->orientation());
}

void NewTrackBarWidget::setPosition(int position) {
  FControl->SetPosition(ToWord(position));
  ReportPosition();
}

void NewTrackBarWidget::setRange(int range) {
  const int before = this->range();
  FControl->SetRange(ToWord(range));
  const QPointer<NewTrackBarWidget> alive(this);
  if (this->range() != before) emit rangeChanged(this->range());
  if (alive) ReportPosition();
}

void NewTrackBarWidget::setScale(int scale) {
  const int before = this->scale();
  FControl->SetScale(static_cast<Byte>(std::clamp(scale, 0, 0xFF)));
  if (this->scale() != before) emit scaleChanged(this->scale());
}

void NewTrackBarWidget::setScaleRound(bool scaleRound) {
  if (scaleRound == this->scaleRound()) return;
  FControl->SetScaleRound(scaleRound);
  emit scaleRoundChanged(scaleRound);
}

void NewTrackBarWidget::setGlyph(const QImage& glyph) {
  const QImage before = this->glyph();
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
  {
    const TPaletteScope scope = PaletteOf(*this);
    FControl->SetGlyph(b);
  }
  updateGeometry();  // the thumb's size sets the smallest useful length
  if (this->glyph() != before) emit glyphChanged();
}

void NewTrackBarWidget::setThumbPicture(const QPixmap& picture) { setGlyph(picture.toImage()); }

void NewTrackBarWidget::setBackColor(const QColor& color) {
  {
    const TPaletteScope scope = PaletteOf(*this);
    FControl->SetBackColor(PlainOr(color, clBtnFace));
  }
  ReportColors();
}

void NewTrackBarWidget::resetBackColor() { setBackColor(QColor()); }

void NewTrackBarWidget::setScaleColor(const QColor& color) {
  {
    const TPaletteScope scope = PaletteOf(*this);
    FControl->SetScaleColor(PlainOr(color, clBtnShadow));
  }
  ReportColors();
}

void NewTrackBarWidget::resetScaleColor() { setScaleColor(QColor()); }

void NewTrackBarWidget::setAccessibleValueSettable(bool settable) {
  if (settable == FAccessibleValueSettable) return;
  FAccessibleValueSettable = settable;
  emit accessibleValueSettableChanged(settable);
}

void NewTrackBarWidget::SetValueFromAssistiveTechnology(int v) {
  if (!FAccessibleValueSettable || !isEnabled()) return;
  const QPointer<NewTrackBarWidget> alive(this);
  if (StepTo(v) && alive && FKeysHeld.isEmpty()) EndStep();
}

void NewTrackBarWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitControl();
}

bool NewTrackBarWidget::StepTo(int v) {
  return FControl->DragTo(static_cast<Word>(std::clamp(v, 0, range())));
}

void NewTrackBarWidget::EndStep() {
  FKeysHeld.clear();
  if (FControl->DraggingByCall()) FControl->EndDrag();
}

void NewTrackBarWidget::keyPressEvent(QKeyEvent* event) {
  const bool horizontal = orientation() == Qt::Horizontal;
  const int page = std::max(range() / 10, 1);
  std::optional<int> target;
  switch (event->key()) {
    case Qt::Key_Up:
      target = position() + 1;
      break;
    case Qt::Key_Down:
      target = position() - 1;
      break;
    // The value grows towards the left of a horizontal slider: the thumb follows the arrow.
    case Qt::Key_Left:
      target = position() + (horizontal ? 1 : -1);
      break;
    case Qt::Key_Right:
      target = position() + (horizontal ? -1 : 1);
      break;
    case Qt::Key_PageUp:
      target = position() + page;
      break;
    case Qt::Key_PageDown:
      target = position() - page;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = range();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  const int key = event->key();
  const QPointer<NewTrackBarWidget> alive(this);
  // While the pointer holds the thumb, keys do nothing.
  if (StepTo(*target) && alive) FKeysHeld.insert(key);
}

void NewTrackBarWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!FKeysHeld.contains(event->key())) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  event->accept();
  // The release of an auto-repeat is followed by the next press: the key is still held.
  if (event->isAutoRepeat()) return;
  FKeysHeld.remove(event->key());
  if (FKeysHeld.isEmpty()) EndStep();
}

void NewTrackBarWidget::wheelEvent(QWheelEvent* event) {
  // As on a QSlider: a tilt to the right, like a turn towards you, lowers the value, and a
  // wheel that scrolls the natural way turns the other way.
  const QPoint delta = event->angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : -delta.x();
  FWheelRest += event->inverted() ? -turn : turn;
  const int notches = FWheelRest / kNotch;
  FWheelRest -= notches * kNotch;
  event->accept();
  const QPointer<NewTrackBarWidget> alive(this);
  for (int i = 0; i < std::abs(notches); ++i) {
    // A notch is a tap: down, move and up, unless keys hold a drag of their own.
    if (!StepTo(position() + (notches > 0 ? 1 : -1)) || !alive) return;
    if (FKeysHeld.isEmpty()) EndStep();
    if (!alive) return;
  }
}

void NewTrackBarWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  FControl->Invalidate();
}

void NewTrackBarWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // No key release comes once the focus has gone: the drag the keys made ends now.
  const QPointer<NewTrackBarWidget> alive(this);
  EndStep();
  if (alive) FControl->Invalidate();
}

void NewTrackBarWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::EnabledChange: {
      const QPointer<NewTrackBarWidget> alive(this);
      if (!isEnabled()) EndStep();
      if (alive) Recolour();
      break;
    }
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
      Recolour();
      break;
    default:
      break;
  }
}

bool NewTrackBarWidget::eventFilter(QObject* watched, QEvent* event) {
  // A disabled slider draws its thumb as the style draws a disabled picture, as QLabel does.
  QWidget* thumb = FControl ? FControl->Thumb()->Widget() : nullptr;
  if (watched != thumb || event->type() != QEvent::Paint || isEnabled()) return QWidget::eventFilter(watched, event);
  const auto* picture = dynamic_cast<const TBitmap*>(FControl->Thumb()->Picture().Graphic());
  if (picture == nullptr) return true;
  QStyleOption option;
  option.initFrom(this);
  const QPixmap shown = style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(picture->Image()), &option);
  QPainter painter(thumb);
  painter.drawPixmap(0, 0, shown);
  return true;
}

void NewTrackBarWidget::Recolour() {
  {
    const TPaletteScope scope = PaletteOf(*this);
    FControl->BuildThumbBitmap();
  }
  // The thumb takes the rebuilt picture at the next layout pass.
  FControl->MarkLayoutStale();
  FControl->Invalidate();
  if (QWidget* thumb = FControl->Thumb()->Widget()) thumb->update();
  ReportColors();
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
