// The installed Designer plugin: what Designer's widget box shows for the slider, and the
// widget that QUiLoader builds from a .ui file, against one made in code. The test program
// links libnewtrackbar, as a developer's program does, so the widgets the plugin makes are of
// the program's own class.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPluginLoader>
#include <QSet>
#include <QTest>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <cstdio>
#include <memory>

#include "slider/NewTrackBarWidget.h"
#include "tests/support/Settle.h"

namespace {

// The plugin folder of the scratch install, where nothing else is.
QString PluginDir() { return QStringLiteral(NEWTRACKBAR_DESIGNER_DIR); }

QImage RenderWidget(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

// How many different colours a picture holds.
int Colours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
  }
  return static_cast<int>(seen.size());
}

TEST(DesignerPlugin, DescribesTheSliderForTheWidgetBox) {
  const QStringList files = QDir(PluginDir()).entryList({"*.so"}, QDir::Files);
  ASSERT_EQ(files.size(), 1) << "in " << PluginDir().toStdString();
  QPluginLoader loader(QDir(PluginDir()).filePath(files.front()));
  QObject* instance = loader.instance();
  ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
  auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
  ASSERT_NE(plugin, nullptr);

  EXPECT_EQ(plugin->name(), "slider::NewTrackBarWidget");
  EXPECT_FALSE(plugin->group().isEmpty());
  EXPECT_FALSE(plugin->toolTip().isEmpty());
  ASSERT_FALSE(plugin->icon().isNull());
  EXPECT_GE(Colours(plugin->icon().pixmap(22, 22).toImage()), 3);
  EXPECT_FALSE(plugin->isContainer());
  EXPECT_EQ(plugin->includeFile(), "newtrackbar/NewTrackBarWidget.h");

  // A new slider dropped on a form gets the geometry that domXml gives.
  QXmlStreamReader xml(plugin->domXml());
  QString widgetClass;
  int width = 0;
  int height = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"widget") widgetClass = xml.attributes().value("class").toString();
    if (xml.name() == u"width") width = xml.readElementText().toInt();
    if (xml.name() == u"height") height = xml.readElementText().toInt();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(widgetClass, plugin->name());
  EXPECT_EQ(QSize(width, height), QSize(50, 185));

  // Designer's property editor offers every property that it can write.
  std::unique_ptr<QWidget> made(plugin->createWidget(nullptr));
  ASSERT_NE(made, nullptr);
  const QMetaObject* meta = made->metaObject();
  EXPECT_STREQ(meta->className(), "slider::NewTrackBarWidget");
  for (const char* name : {"orientation", "range", "position", "scale", "scaleRound", "backColor", "scaleColor"}) {
    const QMetaProperty p = meta->property(meta->indexOfProperty(name));
    EXPECT_TRUE(p.isValid() && p.isWritable() && p.isDesignable()) << name;
  }
  const QMetaProperty version = meta->property(meta->indexOfProperty("version"));
  EXPECT_TRUE(version.isValid() && !version.isWritable());
}

// A form as Designer saves it, with the slider laid out horizontally.
constexpr char kForm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>JogForm</class>
 <widget class="QWidget" name="JogForm">
  <property name="geometry"><rect><x>0</x><y>0</y><width>240</width><height>80</height></rect></property>
  <widget class="slider::NewTrackBarWidget" name="jog">
   <property name="geometry"><rect><x>10</x><y>10</y><width>185</width><height>50</height></rect></property>
   <property name="orientation"><enum>Qt::Horizontal</enum></property>
   <property name="range"><number>6</number></property>
   <property name="position"><number>3</number></property>
   <property name="scale"><number>10</number></property>
  </widget>
 </widget>
 <customwidgets>
  <customwidget>
   <class>slider::NewTrackBarWidget</class>
   <extends>QWidget</extends>
   <header>newtrackbar/NewTrackBarWidget.h</header>
  </customwidget>
 </customwidgets>
</ui>
)";

// A loader that finds the slider's plugin in the scratch install, and nowhere else.
void UseInstalledPlugin(QUiLoader& loader) {
  loader.clearPluginPaths();
  loader.addPluginPath(PluginDir());
}

std::unique_ptr<QWidget> LoadForm(QUiLoader& loader) {
  QByteArray bytes(kForm);
  QBuffer file(&bytes);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return std::unique_ptr<QWidget>(loader.load(&file));
}

TEST(DesignerPlugin, LoaderBuildsTheSliderOfAUiFile) {
  QUiLoader loader;
  UseInstalledPlugin(loader);
  const QStringList available = loader.availableWidgets();
  std::printf("availableWidgets() holds slider::NewTrackBarWidget: %s\n",
              available.contains("slider::NewTrackBarWidget") ? "yes" : "no");
  ASSERT_TRUE(available.contains("slider::NewTrackBarWidget"));

  std::unique_ptr<QWidget> form = LoadForm(loader);
  ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
  QWidget* jog = form->findChild<QWidget*>("jog");
  ASSERT_NE(jog, nullptr);
  EXPECT_STREQ(jog->metaObject()->className(), "slider::NewTrackBarWidget");
  EXPECT_EQ(jog->property("orientation"), QVariant::fromValue(Qt::Horizontal));
  EXPECT_EQ(jog->property("range"), 6);
  EXPECT_EQ(jog->property("position"), 3);
  EXPECT_EQ(jog->property("scale"), 10);
  EXPECT_EQ(jog->size(), QSize(185, 50));

  // The same slider made in code paints the same pixels.
  QWidget window;
  window.setGeometry(100, 100, 240, 80);
  auto* code = new slider::NewTrackBarWidget(&window);
  code->setGeometry(10, 10, 185, 50);
  code->setOrientation(Qt::Horizontal);
  code->setRange(6);
  code->setPosition(3);
  code->setScale(10);
  form->move(100, 300);
  form->show();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  testing_support::Settle();
  const QImage loaded = RenderWidget(*jog);
  EXPECT_EQ(loaded, RenderWidget(*code));
  // Not a blank picture on both sides: background, scale, thumb and bevel.
  EXPECT_GE(Colours(loaded), 3);
}

// The plugin and the program share libnewtrackbar's one widget class: the program's casts and
// typed searches find the sliders that the loader built, and drive them through their own API.
TEST(DesignerPlugin, LoadedSlidersAreTheProgramsOwnClass) {
  if (!NEWTRACKBAR_SHARED) GTEST_SKIP() << "a static libnewtrackbar gives the plugin a copy of its own";
  QUiLoader loader;
  UseInstalledPlugin(loader);
  std::unique_ptr<QWidget> form = LoadForm(loader);
  ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
  QWidget* jog = form->findChild<QWidget*>("jog");
  ASSERT_NE(jog, nullptr);
  EXPECT_EQ(jog->metaObject(), &slider::NewTrackBarWidget::staticMetaObject);
  auto* cast = qobject_cast<slider::NewTrackBarWidget*>(jog);
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(form->findChild<slider::NewTrackBarWidget*>("jog"), cast);
  EXPECT_EQ(form->findChildren<slider::NewTrackBarWidget*>().size(), 1);
  EXPECT_EQ(cast->position(), 3);
  cast->setPosition(5);
  EXPECT_EQ(jog->property("position"), 5);
}

}  // namespace
