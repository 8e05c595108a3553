// Describes NewTrackBarWidget to Qt Designer and to QUiLoader.
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace slider {

// Qt's plugin loader creates this object through the interface ID in its metadata; the host then
// reads the widget's name and descriptive texts from it and calls createWidget when a form needs
// an instance.
class NewTrackBarDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit NewTrackBarDesignerPlugin(QObject* parent = nullptr);

  QString name() const override;
  QString group() const override;
  QString toolTip() const override;
  QString whatsThis() const override;
  QString includeFile() const override;
  QIcon icon() const override;
  bool isContainer() const override;
  QWidget* createWidget(QWidget* parent) override;
  bool isInitialized() const override;
  void initialize(QDesignerFormEditorInterface* core) override;
  // The class named in this XML has to match name(), which is the key that ties a form's element
  // to this plugin.
  QString domXml() const override;

 private:
  bool FInitialized = false;
};

}  // namespace slider
