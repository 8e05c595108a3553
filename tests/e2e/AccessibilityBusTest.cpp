// The real program read from outside, as a screen reader reads it: a private D-Bus session
// and accessibility bus, the program on them, and pyatspi answering what the bus offers.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/AccessibilityBus.h"
#include "tests/e2e/ViewerOnScreen.h"
#include "tests/e2e/ViewerTexts.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class AccessibilityOnTheBus : public ViewerOnScreen {
 protected:
  static void SetUpTestSuite() {
    ViewerOnScreen::SetUpTestSuite();
    FBus = new AccessibilityBus;
    FBusStarted = FBus->Start(FBusError);
  }
  static void TearDownTestSuite() {
    FBus->Stop();
    delete FBus;
    FBus = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(FBusStarted) << FBusError;
    ViewerOnScreen::SetUp();
  }
  void AddEnvironment(QProcessEnvironment& env) override {
    env.insert("DBUS_SESSION_BUS_ADDRESS", FBus->Address());
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  }

  // Runs the probe with args and gives its JSON answer; a failure to run is a test failure.
  static QJsonObject Probe(const QStringList& args) {
    QProcess probe;
    probe.setProcessEnvironment(FBus->Environment());
    probe.start("/usr/bin/python3", QStringList{ZOOMING_ATSPI_PROBE} + args);
    const bool finished = probe.waitForFinished(20000);
    const QByteArray out = probe.readAllStandardOutput();
    EXPECT_TRUE(finished && probe.exitCode() == 0)
        << "probe " << args.join(' ').toStdString() << ": " << probe.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
  }

  // Sets the slider's value through the bus; gives the value read back at once.
  static int SetValue(const QString& path, int value) {
    const QJsonObject answer = Probe({"set-value", path, QString::number(value)});
    return static_cast<int>(answer["value"].toObject()["current"].toDouble(-1));
  }
  // The slider's value as the bus reads it now.
  static int SliderValue(const QString& path) {
    std::vector<QJsonObject> all;
    Flatten(Probe({"tree"}), all);
    for (const QJsonObject& node : all)
      if (node["path"].toString() == path) return static_cast<int>(node["value"]["current"].toDouble());
    return -1;
  }

  static QStringList Strings(const QJsonValue& v) {
    QStringList list;
    for (const QJsonValue& s : v.toArray()) list << s.toString();
    return list;
  }

  // Every object of the tree, depth first.
  static void Flatten(const QJsonObject& node, std::vector<QJsonObject>& all) {
    all.push_back(node);
    for (const QJsonValue& child : node["children"].toArray()) Flatten(child.toObject(), all);
  }

  // One line per object: role, name, value and actions, indented by depth.
  static void Print(const QJsonObject& node, int depth = 0) {
    const QJsonValue value = node["value"];
    const QString valueText = value.isNull() ? "none"
                                             : QString("%1 (%2..%3)")
                                                   .arg(value["current"].toDouble())
                                                   .arg(value["minimum"].toDouble())
                                                   .arg(value["maximum"].toDouble());
    std::printf("%s%s \"%s\"  value: %s  actions: [%s]%s\n", std::string(2 * depth, ' ').c_str(),
                node["role"].toString().toUtf8().constData(), node["name"].toString().toUtf8().constData(),
                valueText.toUtf8().constData(), Strings(node["actions"]).join(", ").toUtf8().constData(),
                node["description"].toString().isEmpty()
                    ? ""
                    : (QString("  description: \"") + node["description"].toString() + "\"").toUtf8().constData());
    for (const QJsonValue& child : node["children"].toArray()) Print(child.toObject(), depth + 1);
  }

  static AccessibilityBus* FBus;
  static bool FBusStarted;
  static std::string FBusError;
};

AccessibilityBus* AccessibilityOnTheBus::FBus = nullptr;
bool AccessibilityOnTheBus::FBusStarted = false;
std::string AccessibilityOnTheBus::FBusError;

TEST_F(AccessibilityOnTheBus, EachObjectHasTheRoleAndNameAScreenReaderNeeds) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  const QJsonObject app = Probe({"tree"});
  Print(app);
  const QJsonArray windows = app["children"].toArray();
  ASSERT_EQ(windows.size(), 1);
  const QJsonObject window = windows[0].toObject();
  EXPECT_EQ(window["role"].toString(), "frame");
  EXPECT_EQ(window["name"].toString(), "Zooming");

  struct Expected {
    const char* Role;
    const char* Name;
    QStringList Actions;
  };
  // In the window's order; the outline rectangle and the hidden frame holders are not there.
  const std::vector<Expected> expected = {
      {"label", "+", {}},        {"image", "Image 1 sur 8", {}},  {"label", "-", {}}, {"label", "0", {}},
      {"slider", "Curseur", {"Increase", "Decrease"}}, {"push button", "Fermer", {"Press"}},
  };
  const QJsonArray children = window["children"].toArray();
  ASSERT_EQ(children.size(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const QJsonObject child = children[static_cast<int>(i)].toObject();
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(child["role"].toString(), expected[i].Role);
    EXPECT_EQ(child["name"].toString(), expected[i].Name);
    EXPECT_EQ(Strings(child["actions"]), expected[i].Actions);
    EXPECT_TRUE(child["children"].toArray().isEmpty()) << "the thumb and other parts are not objects of their own";
    EXPECT_TRUE(Strings(child["states"]).contains("showing"));
  }
  EXPECT_EQ(window["description"].toString(), kWindowDescription);
  const QJsonObject slider = children[4].toObject();
  EXPECT_EQ(slider["description"].toString(), kSliderDescription);
  // The slider alone has a value: the jog's notch, the centre 3 at rest.
  std::vector<QJsonObject> all;
  Flatten(app, all);
  for (const QJsonObject& node : all) {
    if (node["role"].toString() == "slider") continue;
    EXPECT_TRUE(node["value"].isNull()) << node["name"].toString().toStdString();
  }
  EXPECT_EQ(slider["value"]["current"].toDouble(), 3.0);
  EXPECT_EQ(slider["value"]["minimum"].toDouble(), 0.0);
  EXPECT_EQ(slider["value"]["maximum"].toDouble(), 6.0);
}

// Each action the bus offers is done, and has its effect; an action this test does not know
// is a failure, so nothing can be offered that does nothing.
TEST_F(AccessibilityOnTheBus, EveryOfferedActionDoesWhatItSays) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  std::vector<QJsonObject> all;
  Flatten(Probe({"tree"}), all);
  int done = 0;
  for (const QJsonObject& node : all) {
    for (const QString& action : Strings(node["actions"])) {
      SCOPED_TRACE(node["name"].toString().toStdString() + ": " + action.toStdString());
      if ((action == "Increase" || action == "Decrease") && node["role"].toString() == "slider") {
        // Increase holds the jog a notch further forward, Decrease a notch further back; back
        // on the centre it springs back and stops. The value and the thumb agree throughout.
        const QString path = node["path"].toString();
        const int step = action == "Increase" ? +1 : -1;
        const int before = ShownFrame();
        EXPECT_TRUE(Probe({"action", path, action})["done"].toBool());
        EXPECT_EQ(SliderValue(path), 3 + step);
        EXPECT_TRUE(ThumbReaches(kThumbTop[3 + step])) << "the thumb stands at " << ThumbTop();
        EXPECT_TRUE(WaitUntil([&] { return ShownFrame() == before + step; }, 2s)) << "the jog did not step";
        EXPECT_TRUE(Probe({"action", path, action == "Increase" ? "Decrease" : "Increase"})["done"].toBool());
        EXPECT_EQ(SliderValue(path), 3);
        ExpectSpringsBackAndStops();
        ++done;
      } else if (action == "Press" && node["name"].toString() == "Fermer") {
        EXPECT_TRUE(Probe({"action", node["path"].toString(), action})["done"].toBool());
        EXPECT_TRUE(FProgram.waitForFinished(5000)) << "pressing Fermer did not close the window";
        EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FProgram.exitCode(), 0);
        ++done;
      } else {
        ADD_FAILURE() << "an action with no known effect is offered";
      }
    }
  }
  EXPECT_EQ(done, 3);
}

// Setting the slider's value holds the jog at that notch, and the value reads back where the
// jog stands, until the centre is set.
TEST_F(AccessibilityOnTheBus, ASetValueHoldsTheJogThereUntilTheCentre) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  std::vector<QJsonObject> all;
  Flatten(Probe({"tree"}), all);
  QString path;
  for (const QJsonObject& node : all)
    if (node["role"].toString() == "slider") path = node["path"].toString();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(SetValue(path, 6), 6);
  EXPECT_TRUE(ThumbReaches(kThumbTop[6]));
  EXPECT_TRUE(WaitUntil([&] { return ShownFrame() == 8; }, 4s)) << "the held jog did not run to the last frame";
  EXPECT_EQ(SliderValue(path), 6) << "the value moved while the jog was held";
  EXPECT_EQ(SetValue(path, 1), 1);
  EXPECT_TRUE(ThumbReaches(kThumbTop[1]));
  EXPECT_TRUE(WaitUntil([&] { return ShownFrame() == 6; }, 3s)) << "the jog did not turn back";
  EXPECT_EQ(SetValue(path, 3), 3);
  ExpectSpringsBackAndStops();
}

// The view is named after the frame on show, and announces the new name at each step.
TEST_F(AccessibilityOnTheBus, TheViewAnnouncesEachFrameItSteps) {
  ASSERT_NO_FATAL_FAILURE(WaitForFrame1());
  QProcess watch;
  watch.setProcessEnvironment(FBus->Environment());
  watch.start("/usr/bin/python3", {ZOOMING_ATSPI_PROBE, "names", "4"});
  ASSERT_TRUE(WaitUntil([&] { return watch.canReadLine() || watch.state() == QProcess::NotRunning; }, 15s));
  ASSERT_EQ(watch.readLine().trimmed(), "ready") << watch.readAllStandardError().toStdString();
  // The program learns of the new listener through the bus, a moment later.
  Pause(300ms);

  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  Xdo({"keydown", "Prior"});
  FKeysHeld << "Prior";
  const bool stepped = WaitUntil([&] { return ShownFrame() == 4; }, 3s);
  Xdo({"keyup", "Prior"});
  FKeysHeld.clear();
  ASSERT_TRUE(stepped) << "Page Up did not step to frame 4";
  ASSERT_NO_FATAL_FAILURE(ExpectSpringsBackAndStops());
  const int shown = ShownFrame();
  ASSERT_TRUE(watch.waitForFinished(10000));

  QStringList names;
  for (const QByteArray& line : watch.readAllStandardOutput().split('\n')) {
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event["role"].toString() == "image") names << event["name"].toString();
  }
  QStringList expected;
  for (int frame = 2; frame <= shown; ++frame) expected << QString("Image %1 sur 8").arg(frame);
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace e2e
