// NewTrackBarWidget: the jog slider as a plain QWidget, for Qt programs, layouts and .ui files.
// It hosts one TNewTrackBar and drives it, so the rules, drawing and mouse handling are the
// control's own; only Qt types appear here.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>

namespace slider {

class TNewTrackBar;

/**
 * @brief A jog slider: a track with long and short ticks and a thumb drawn from a picture.
 *
 * The slider runs over the values 0 to range(). Its thumb is a picture of your own, the glyph,
 * whose last row names five key colours that are replaced by the slider's colours (see glyph()).
 *
 * **Direction.** A vertical slider has range() at the top and 0 at the bottom. A horizontal
 * slider has range() at the left and 0 at the right: its value grows towards the left.
 *
 * **Mouse.** The user drags the thumb with the left button; the thumb jumps to the nearest
 * value as the pointer moves. Pressing elsewhere on the track does nothing.
 *
 * **Keyboard.** The slider takes the focus by Tab and by a click (Qt::StrongFocus) and draws the
 * style's focus frame while it has it. The arrow keys move the thumb one value in the arrow's
 * direction: on a vertical slider Up raises the value and Down lowers it; on a horizontal one
 * Left raises it and Right lowers it (the thumb moves left and right), while Up and Down raise
 * and lower it as on a vertical one. Page Up and Page Down move it a tenth of the range (at
 * least 1) up and down; Home moves it to 0 and End to range(). A key acts as a drag does:
 * the first key down emits curseurDown(Qt::LeftButton), each step (auto-repeat included)
 * curseurMove(), and the release of the last key held emits curseurUp(Qt::LeftButton), so a
 * handler that springs the thumb back on curseurUp works for keys unchanged. Losing the focus
 * ends such a drag too. While the pointer drags the thumb, keys do nothing.
 *
 * **Wheel.** Each notch of the mouse wheel moves the thumb one value, as a tap of a key does:
 * curseurDown(), curseurMove() and curseurUp(). As on a QSlider, a turn away from you or a tilt
 * to the left raises the value, and a wheel set to scroll the natural way turns the other way.
 *
 * **States and colours.** The default colours are the palette's: the background is
 * QPalette::Button (the widget's background role), the track, the ticks and the shadow key of
 * the thumb are QPalette::Dark (its foreground role), the highlight key is QPalette::Light. They
 * follow setPalette() on the slider or a parent, the application's palette, and a style sheet's
 * `background-color` and `color`, at once, the thumb included. A disabled slider paints from the
 * palette's Disabled group, draws its thumb as the style draws a disabled picture, and takes no
 * input.
 *
 * **Accessibility.** Assistive technologies see the widget itself as a slider named by
 * accessibleName() ("Curseur" when none is set) and described by accessibleDescription(), with
 * its orientation and, when accessibleValueSettable is true, the value position() from 0 to
 * range(), which they may set (see accessibleValueSettable).
 */
class NEWTRACKBAR_EXPORT NewTrackBarWidget : public QWidget {
  Q_OBJECT
  // Range comes before position: a .ui file records properties in this order, and a range
  // written after the position would rescale it.
  /// @brief The direction of the track; see orientation() and setOrientation().
  Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
  /// @brief The largest value; see range() and setRange().
  Q_PROPERTY(int range READ range WRITE setRange NOTIFY rangeChanged)
  /// @brief The value, 0 to range; see position() and setPosition().
  Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
  /// @brief The tick pitch; see scale() and setScale().
  Q_PROPERTY(int scale READ scale WRITE setScale NOTIFY scaleChanged)
  /// @brief Whether the track is stretched to whole tick steps; see scaleRound().
  Q_PROPERTY(bool scaleRound READ scaleRound WRITE setScaleRound NOTIFY scaleRoundChanged)
  /// @brief The thumb's source picture; see glyph(). Not shown in Designer, which sets thumbPicture.
  Q_PROPERTY(QImage glyph READ glyph WRITE setGlyph NOTIFY glyphChanged DESIGNABLE false)
  /// @brief The thumb's source picture as a pixmap, which Designer's property editor can set, from a resource for example; see glyph().
  Q_PROPERTY(QPixmap thumbPicture READ thumbPicture WRITE setThumbPicture NOTIFY glyphChanged)
  /// @brief The background; see backColor() and setBackColor().
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor RESET resetBackColor NOTIFY backColorChanged)
  /// @brief The colour of the track and the ticks; see scaleColor() and setScaleColor().
  Q_PROPERTY(QColor scaleColor READ scaleColor WRITE setScaleColor RESET resetScaleColor NOTIFY scaleColorChanged)
  /// @brief Whether assistive technologies are offered the value; see setAccessibleValueSettable().
  Q_PROPERTY(bool accessibleValueSettable READ accessibleValueSettable WRITE setAccessibleValueSettable NOTIFY
                 accessibleValueSettableChanged)
  /// @brief True while the thumb is dragged by the pointer or by keys (read-only); see isSliderDown().
  Q_PROPERTY(bool sliderDown READ isSliderDown NOTIFY sliderDownChanged DESIGNABLE false)
  /// @brief The version text, "1.21  Quorvex" (read-only).
  Q_PROPERTY(QString version READ version CONSTANT)

 public:
  /// @brief A vertical slider of 50 × 185 over 0 to 100 at 15, with a 20 × 19 thumb: a raised
  /// button drawn in the palette's button, light and dark colours, with three ridges.
  explicit NewTrackBarWidget(QWidget* parent = nullptr);
  /// @brief Frees the slider and the control it hosts.
  ~NewTrackBarWidget() override;

  /// @brief The direction of the track: Qt::Vertical (the default) or Qt::Horizontal.
  Qt::Orientation orientation() const;
  /// @brief The value, 0 to range(); range() is at the top (vertical) or the left (horizontal).
  int position() const;
  /// @brief The largest value; never below 5.
  int range() const;
  /// @brief The tick pitch: a tick every scale / 2 pixels, a long one every scale pixels; at least 2.
  int scale() const;
  /// @brief Whether the track is stretched to a whole number of tick steps (true by default).
  bool scaleRound() const;
  /**
   * @brief The thumb's source picture.
   *
   * Rows 0 to height − 2 are the thumb; the last row is the key row, whose pixels 0 to 4 name
   * five key colours. In the thumb, the first key's colour becomes backColor(), the second
   * black, the third the palette's button colour, the fourth its dark colour and the fifth its
   * light colour. The thumb is as wide as the picture and one row shorter.
   */
  QImage glyph() const;
  /// @brief The thumb's source picture as a pixmap, for Designer's property editor; see glyph().
  QPixmap thumbPicture() const;
  /// @brief The background, as it is painted now (by default the palette's button colour).
  QColor backColor() const;
  /// @brief The colour of the track line and the ticks, as it is painted now (by default the
  /// palette's dark colour).
  QColor scaleColor() const;
  /// @brief Whether assistive technologies are offered the value, and may set it (true by default).
  bool accessibleValueSettable() const;
  /// @brief True while the thumb is dragged, by the pointer's left button or by keys.
  bool isSliderDown() const;
  /// @brief The version text of the slider, "1.21  Quorvex".
  QString version() const;

  /// @brief 50 × 185 when vertical, 185 × 50 when horizontal.
  QSize sizeHint() const override;
  /// @brief The least size at which the track has a length for the thumb to move along.
  QSize minimumSizeHint() const override;

 public Q_SLOTS:
  /// @brief Turns the slider; its size hint and size policy turn with it, its size stays.
  void setOrientation(Qt::Orientation orientation);
  /// @brief Sets the value; above range() stores range(), below 0 stores 0. Emits no thumb signal.
  void setPosition(int position);
  /// @brief Sets the largest value, clamped to 5 to 65535; the value is rescaled to the new
  /// range (rounded, ties to even).
  void setRange(int range);
  /// @brief Sets the tick pitch, clamped to 2 to 255.
  void setScale(int scale);
  /// @brief Turns the stretch of the track to whole tick steps on or off.
  void setScaleRound(bool scaleRound);
  /// @brief Sets the thumb's source picture (see glyph()); the thumb is rebuilt at once.
  void setGlyph(const QImage& glyph);
  /// @brief Sets the thumb's source picture from a pixmap (see glyph()).
  void setThumbPicture(const QPixmap& picture);
  /// @brief Sets the background; an invalid colour stands for the default, the palette's button
  /// colour, which then follows the palette.
  void setBackColor(const QColor& color);
  /// @brief Goes back to the palette's button colour for the background.
  void resetBackColor();
  /// @brief Sets the colour of the track and the ticks; an invalid colour stands for the
  /// default, the palette's dark colour, which then follows the palette.
  void setScaleColor(const QColor& color);
  /// @brief Goes back to the palette's dark colour for the track and the ticks.
  void resetScaleColor();
  /**
   * @brief Chooses whether assistive technologies are offered the value.
   *
   * When true (the default), they read position() from 0 to range() and may set it: setting it,
   * or the Increase and Decrease actions that the desktop's accessibility bus adds to every
   * value, acts as a drag of the thumb to that value and a release (curseurDown(), curseurMove(),
   * curseurUp()). A slider whose handlers undo such a drag, as a jog that springs back does,
   * sets it to false: the value is then not offered at all, rather than offered and undone.
   */
  void setAccessibleValueSettable(bool settable);

 Q_SIGNALS:
  /// @brief The value changed, by code or by the user.
  void positionChanged(int position);
  /// @brief The orientation changed.
  void orientationChanged(Qt::Orientation orientation);
  /// @brief The largest value changed (the value may have been rescaled: see positionChanged()).
  void rangeChanged(int range);
  /// @brief The tick pitch changed.
  void scaleChanged(int scale);
  /// @brief The stretch of the track changed.
  void scaleRoundChanged(bool scaleRound);
  /// @brief The thumb's picture changed (glyph and thumbPicture).
  void glyphChanged();
  /// @brief The background as painted changed: set, reset, or, by default, by a palette change.
  void backColorChanged(const QColor& color);
  /// @brief The colour of the track as painted changed: set, reset, or by a palette change.
  void scaleColorChanged(const QColor& color);
  /// @brief Whether the value is offered to assistive technologies changed.
  void accessibleValueSettableChanged(bool settable);
  /// @brief A drag began (true) or ended (false); emitted before curseurDown() and curseurUp().
  void sliderDownChanged(bool down);
  /// @brief A button went down on the thumb, or a key or a wheel notch began moving it (then
  /// Qt::LeftButton); the left button starts a drag.
  void curseurDown(Qt::MouseButton button);
  /// @brief The thumb moved during a drag (pointer, key or wheel); it now shows position.
  void curseurMove(int position);
  /// @brief The left button, pressed on the thumb, came up on it.
  void curseurClick();
  /// @brief A button came up, the last key held was released, a wheel notch was done, or a
  /// drag ended because the pointer grab or the focus was lost.
  void curseurUp(Qt::MouseButton button);

 protected:
  /// @brief Fits the hosted control to the widget's new size.
  void resizeEvent(QResizeEvent* event) override;
  /// @brief Moves the thumb by the arrows, Page Up/Down, Home and End, as a drag does.
  void keyPressEvent(QKeyEvent* event) override;
  /// @brief Ends a key drag when the last key held is really released (not on auto-repeat).
  void keyReleaseEvent(QKeyEvent* event) override;
  /// @brief Moves the thumb one value a notch, as a key tap does.
  void wheelEvent(QWheelEvent* event) override;
  /// @brief Draws the focus frame.
  void focusInEvent(QFocusEvent* event) override;
  /// @brief Ends a key drag and takes the focus frame away.
  void focusOutEvent(QFocusEvent* event) override;
  /// @brief Follows palette, style and enabled changes: the colours and the thumb are rebuilt.
  void changeEvent(QEvent* event) override;
  /// @brief Paints the thumb of a disabled slider as the style draws a disabled picture.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class NewTrackBarAccessible;

  // Reports the value when it differs from the one last reported.
  void ReportPosition();
  // Reports whether a drag is under way when that differs from what was last reported.
  void ReportSliderDown();
  // Reports the colours as painted when they differ from those last reported.
  void ReportColors();
  // Gives the control the widget's size and lays the thumb out again.
  void FitControl();
  // The size policy that lets the track grow along its length.
  void UpdateSizePolicy();
  // Rebuilds the thumb from the glyph in the widget's palette and state, and repaints.
  void Recolour();
  // Moves the thumb to v as a drag by keys does; false when the pointer holds the thumb.
  bool StepTo(int v);
  // Ends a drag by keys or wheel, if one is under way.
  void EndStep();
  // Sets the value from an assistive technology: a drag to v and a release.
  void SetValueFromAssistiveTechnology(int v);

  std::unique_ptr<TNewTrackBar> FControl;
  int FReportedPosition = 0;
  bool FReportedSliderDown = false;
  QColor FReportedBack;
  QColor FReportedScale;
  bool FAccessibleValueSettable = true;
  // Keys held now, by key code; the drag they make ends when the last one comes up.
  QSet<int> FKeysHeld;
  // Wheel rotation not yet worth a notch, in eighths of a degree.
  int FWheelRest = 0;
};

}  // namespace slider
