// NewTrackBarWidget: the jog slider as a plain QWidget, for Qt programs, layouts and .ui files.
// It hosts one TNewTrackBar and drives it, so the rules, drawing and mouse handling are the
// control's own; only Qt types appear here.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

namespace slider {

class TNewTrackBar;

class NewTrackBarWidget : public QWidget {
  Q_OBJECT
  // Range comes before position: a .ui file records properties in this order, and a range
  // written after the position would rescale it.
  Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
  Q_PROPERTY(int range READ range WRITE setRange)
  Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
  Q_PROPERTY(int scale READ scale WRITE setScale)
  Q_PROPERTY(bool scaleRound READ scaleRound WRITE setScaleRound)
  Q_PROPERTY(QImage glyph READ glyph WRITE setGlyph)
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor RESET resetBackColor)
  Q_PROPERTY(QColor scaleColor READ scaleColor WRITE setScaleColor RESET resetScaleColor)
  Q_PROPERTY(QString version READ version)

 public:
  explicit NewTrackBarWidget(QWidget* parent = nullptr);
  ~NewTrackBarWidget() override;

  Qt::Orientation orientation() const;
  // The value, 0 to range().
  int position() const;
  // The largest value; never below 5.
  int range() const;
  // The tick pitch: a tick every scale / 2 pixels, a long one every scale pixels; at least 2.
  int scale() const;
  // Stretches the track to a whole number of tick steps.
  bool scaleRound() const;
  // The thumb's picture; its last row names the key colours that are replaced.
  QImage glyph() const;
  // The background, as it is painted now (a system colour resolves through the palette).
  QColor backColor() const;
  // The colour of the track line and the ticks, as it is painted now.
  QColor scaleColor() const;
  QString version() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public slots:
  // Turning the slider turns its size hint and size policy; the widget keeps its size.
  void setOrientation(Qt::Orientation orientation);
  // Values above range() store range(); values below 0 store 0.
  void setPosition(int position);
  // Values below 5 store 5, above 65535 store 65535; the position is rescaled to the new range.
  void setRange(int range);
  // Values below 2 store 2, above 255 store 255.
  void setScale(int scale);
  void setScaleRound(bool scaleRound);
  void setGlyph(const QImage& glyph);
  // An invalid colour stands for the default: the button face, which follows the palette.
  void setBackColor(const QColor& color);
  void resetBackColor();
  // An invalid colour stands for the default: the button shadow, which follows the palette.
  void setScaleColor(const QColor& color);
  void resetScaleColor();

 signals:
  // The value changed, by code or by the user.
  void positionChanged(int position);
  // A button went down on the thumb; the left one starts a drag.
  void curseurDown(Qt::MouseButton button);
  // The pointer moved during a drag; the thumb now shows position.
  void curseurMove(int position);
  // The left button, pressed on the thumb, came up on it.
  void curseurClick();
  // A button came up (or a drag ended because the pointer grab was lost).
  void curseurUp(Qt::MouseButton button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Reports the value when it differs from the one last reported.
  void ReportPosition();
  // Gives the control the widget's size and lays the thumb out again.
  void FitControl();
  // The size policy that lets the track grow along its length.
  void UpdateSizePolicy();

  std::unique_ptr<TNewTrackBar> FControl;
  int FReportedPosition = 0;
};

}  // namespace slider
