// Designer's entry for the slider: its box entry, its icon and the geometry a new one gets.
#include "slider/designer/NewTrackBarDesignerPlugin.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "slider/NewTrackBarWidget.h"

namespace slider {

NewTrackBarDesignerPlugin::NewTrackBarDesignerPlugin(QObject* parent) : QObject(parent) {}

// Designer matches this string with the class attribute in domXml(), so the two must change
// together, along with the class's own qualified name.
QString NewTrackBarDesignerPlugin::name() const { return QStringLiteral("slider::NewTrackBarWidget"); }

QString NewTrackBarDesignerPlugin::group() const { return QStringLiteral("Input Widgets"); }

QString NewTrackBarDesignerPlugin::toolTip() const {
  return QStringLiteral("Jog slider with a picture thumb and a scale of ticks");
}

QString NewTrackBarDesignerPlugin::whatsThis() const {
  return QStringLiteral(
      "A slider over the values 0 to range, drawn as a track with long and short ticks, whose "
      "thumb is a picture recoloured to the slider's background. It reports the thumb's press, "
      "moves, click and release as signals.");
}

// uic writes this path into the code it generates for a form, so a project using the slider needs
// it on its include path.
QString NewTrackBarDesignerPlugin::includeFile() const {
  return QStringLiteral("newtrackbar/NewTrackBarWidget.h");
}

QIcon NewTrackBarDesignerPlugin::icon() const {
  // A vertical track with ticks and a dark thumb at its centre, drawn at the box's size.
  QPixmap pixmap(22, 22);
  // A new QPixmap holds undefined pixels until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(0x9F, 0x9F, 0x9F), 2));
  p.drawLine(11, 2, 11, 20);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
  // Seven ticks, y = 2 to 20: long ones at 2, 8, 14 and 20 (x 5 to 17), short ones at 5, 11 and 17
  // (x 8 to 14).
  for (int y = 2; y <= 20; y += 3) {
    const int half = (y - 2) % 6 == 0 ? 6 : 3;
    p.drawLine(11 - half, y, 11 + half, y);
  }
  // Painted last to lie over the track: x 6 to 16 and y 8 to 13, hiding the short tick at 11 and
  // all but the tips of the long one at 8.
  p.fillRect(6, 8, 11, 6, QColor(0x20, 0x20, 0x20));
  // The painter must let go of the pixmap before QIcon copies it.
  p.end();
  return QIcon(pixmap);
}

bool NewTrackBarDesignerPlugin::isContainer() const { return false; }

// The parent, when there is one, owns the new slider and deletes it.
QWidget* NewTrackBarDesignerPlugin::createWidget(QWidget* parent) { return new NewTrackBarWidget(parent); }

bool NewTrackBarDesignerPlugin::isInitialized() const { return FInitialized; }

// Nothing needs registering with the form editor, so only the flag read by isInitialized() is set.
void NewTrackBarDesignerPlugin::initialize(QDesignerFormEditorInterface*) { FInitialized = true; }

QString NewTrackBarDesignerPlugin::domXml() const {
  return QStringLiteral(
      "<ui language=\"c++\">\n"
      " <widget class=\"slider::NewTrackBarWidget\" name=\"newTrackBar\">\n"
      "  <property name=\"geometry\">\n"
      "   <rect><x>0</x><y>0</y><width>50</width><height>185</height></rect>\n"
      "  </property>\n"
      " </widget>\n"
      "</ui>\n");
}

}  // namespace slider
