// The desktop's colour scheme on the real program: under qt6ct with a dark and a high-contrast
// scheme of the tests' own (a private XDG_CONFIG_HOME), under a dark style (QT_STYLE_OVERRIDE or
// -style) and under Qt's gtk3 theme set dark, the window, the slider's panel and ticks, a label
// and the close button show the colours that a plain Qt program gets in the same environment;
// a scheme replaced while the program runs repaints them at once, with no input; the error box
// and the folder chooser take the scheme too.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/ViewerOnScreen.h"
#include "tests/e2e/XServer.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// What a plain Qt program gets: its style and its palette's colours by role (see PaletteProbe).
struct Reference {
  QString Style;
  QMap<QString, QRgb> Colour;
  QRgb operator[](const char* role) const { return Colour.value(role, 0x1000000); }
};

Reference PlainQt(const QProcessEnvironment& env, const QStringList& args = {}) {
  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::SeparateChannels);
  probe.start(ZOOMING_PALETTE_PROBE, args);
  Reference r;
  if (!probe.waitForFinished(10000)) return r;
  for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 2) continue;
    if (words[0] == "style") r.Style = QString::fromLatin1(words[1]);
    else r.Colour.insert(QString::fromLatin1(words[0]), QColor(QString::fromLatin1(words[1])).rgb() & 0xFFFFFF);
  }
  return r;
}

std::string Hex(QRgb c) { return QColor(c & 0xFFFFFF).name().toStdString(); }

// A qt6ct colour scheme file: the active, inactive and disabled groups alike, colours in the
// order of Qt's palette roles.
struct SchemeColours {
  const char* Name;
  const char* Roles;  // WindowText, Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText,
                      // Base, Window, Shadow, Highlight, HighlightedText, Link, LinkVisited,
                      // AlternateBase, NoRole, ToolTipBase, ToolTipText, PlaceholderText
};

constexpr SchemeColours kDark{
    "dark",
    "#ffd8dee9, #ff2e3440, #ff5e6a80, #ff434c5e, #ff101418, #ff3b4252, #ffeceff4, #ffffffff, #ffe5e9f0, #ff232831, "
    "#ff272c36, #ff000000, #ff5e81ac, #ffffffff, #ff88c0d0, #ffb48ead, #ff2b303b, #ff000000, #ff3b4252, #ffeceff4, "
    "#80d8dee9"};
// Black, white and yellow.
constexpr SchemeColours kHighContrast{
    "high-contrast",
    "#ffffffff, #ff000000, #ffffffff, #ffffff00, #ffffff00, #ffffff00, #ffffffff, #ffffff00, #ffffffff, #ff000000, "
    "#ff000000, #ffffff00, #ffffff00, #ff000000, #ffffff00, #ff00ffff, #ff000000, #ff000000, #ff000000, #ffffffff, "
    "#ffffff00"};

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(text), text.size());
}

// A private qt6ct configuration under config (an XDG_CONFIG_HOME), holding both schemes.
class Qt6ct {
 public:
  explicit Qt6ct(const QString& config) : FFolder(config + "/qt6ct") {}

  void Write(const SchemeColours& scheme) {
    ASSERT_TRUE(QDir().mkpath(FFolder + "/colors"));
    for (const SchemeColours* s : {&kDark, &kHighContrast}) {
      const QByteArray roles(s->Roles);
      ASSERT_NO_FATAL_FAILURE(WriteFile(FFolder + "/colors/" + s->Name + ".conf",
                                        "[ColorScheme]\nactive_colors=" + roles + "\ninactive_colors=" + roles +
                                            "\ndisabled_colors=" + roles + "\n"));
    }
    // Written beside and renamed over the old one, as an editor saves it: qt6ct sees the file
    // replaced at once, whole.
    const QString next = FFolder + "/qt6ct.conf.new";
    ASSERT_NO_FATAL_FAILURE(WriteFile(next, "[Appearance]\ncustom_palette=true\ncolor_scheme_path=" +
                                                (FFolder + "/colors/" + scheme.Name + ".conf").toUtf8() +
                                                "\nstyle=Fusion\nstandard_dialogs=default\n"));
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(FFolder + "/qt6ct.conf").constData()),
              0);
  }

 private:
  QString FFolder;
};

enum class Theme { None, Qt6ctDark, Qt6ctHighContrast, AdwaitaDark, AdwaitaDarkOption, Gtk3Dark };

// The command line that chooses the scheme, for the program as for any Qt program.
QStringList SchemeArguments(Theme kind) {
  return kind == Theme::AdwaitaDarkOption ? QStringList{"-style", "Adwaita-Dark"} : QStringList{};
}

struct SchemeRow {
  const char* Name;
  Theme Kind;
};

void PrintTo(const SchemeRow& r, std::ostream* os) { *os << r.Name; }

// Makes env the environment of a user of that scheme, its configuration under config.
void UseScheme(Theme kind, const QString& config, QProcessEnvironment& env) {
  env.insert("XDG_CONFIG_HOME", config);
  switch (kind) {
    case Theme::None:
    case Theme::AdwaitaDarkOption:
      return;
    case Theme::Qt6ctDark:
    case Theme::Qt6ctHighContrast:
      Qt6ct(config).Write(kind == Theme::Qt6ctDark ? kDark : kHighContrast);
      env.insert("QT_QPA_PLATFORMTHEME", "qt6ct");
      return;
    case Theme::AdwaitaDark:
      env.insert("QT_STYLE_OVERRIDE", "Adwaita-Dark");
      return;
    case Theme::Gtk3Dark:
      env.insert("QT_QPA_PLATFORMTHEME", "gtk3");
      env.insert("GTK_THEME", "Adwaita:dark");
      return;
  }
}

// Places in the window's client area: the slider's background, a long tick at the top of the
// track, the thumb's ground (the glyph's background key), the label "+" and the close button's
// face just inside its left edge.
constexpr QPoint kPanelSpot = kSliderInClient.topLeft() + QPoint(5, 140);
constexpr QPoint kTickSpot = kSliderInClient.topLeft() + QPoint(14, 26);
constexpr QPoint kThumbGroundSpot = kSliderInClient.topLeft() + QPoint(kThumbLeft + 1, kCentreTop + 1);
constexpr QRect kPlusLabel{QPoint(38, 64), QSize(11, 20)};
constexpr QPoint kCloseFaceSpot{8 + 3, 288 + 12};

int Count(const QImage& image, const QRect& rect, QRgb colour) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == colour;
  return n;
}

class UnderScheme : public ViewerOnScreen {
 protected:
  void AddEnvironment(QProcessEnvironment& env) override {
    ASSERT_TRUE(FConfig.isValid());
    ASSERT_NO_FATAL_FAILURE(UseScheme(Kind(), FConfig.path(), env));
    FEnvironment = env;
  }
  QStringList Arguments() const override { return SchemeArguments(Kind()); }
  virtual Theme Kind() const = 0;
  // A scheme's face may be as black as the bare desktop: the window is painted once the grip shows.
  bool Painted(const QImage& client) const override {
    return LooksLikeTheGrip(client.copy(QRect(kSliderInClient.topLeft() + QPoint(kThumbLeft, kCentreTop), kThumbSize)));
  }

  // What the window's parts show beside what a plain Qt program gets, one line for the log, and
  // the window's picture in ZOOMING_SCHEME_SHOTS when it names a folder.
  static void Report(const std::string& name, const Reference& plain, const QImage& client) {
    std::cout << "[ scheme   ] " << name << ": face " << Hex(client.pixel(kBackgroundSpot)) << " (plain Qt "
              << Hex(plain["Button"]) << "), panel " << Hex(client.pixel(kPanelSpot)) << ", ticks "
              << Hex(client.pixel(kTickSpot)) << " (plain Qt dark " << Hex(plain["Dark"]) << "), text "
              << Hex(plain["WindowText"]) << " in " << Count(client, kPlusLabel, plain["WindowText"])
              << " pixels of the \"+\", thumb ground " << Hex(client.pixel(kThumbGroundSpot)) << ", close button "
              << Hex(client.pixel(kCloseFaceSpot)) << " (plain Qt " << Hex(plain["PushButton"]) << ")\n";
    if (const char* shots = std::getenv("ZOOMING_SCHEME_SHOTS"); shots != nullptr && *shots != '\0') {
      client.save(QDir(QString::fromLocal8Bit(shots)).filePath(QString::fromStdString(name) + ".png"));
    }
  }

  // The colours that the window's parts must show: those of a plain Qt program started now.
  void ExpectPlainQtColours(const Reference& plain, const QImage& client) const {
    EXPECT_EQ(Hex(client.pixel(kBackgroundSpot)), Hex(plain["Button"])) << "the window's face";
    EXPECT_EQ(Hex(client.pixel(kPanelSpot)), Hex(plain["Button"])) << "the slider's panel";
    EXPECT_EQ(Hex(client.pixel(kTickSpot)), Hex(plain["Dark"])) << "the slider's ticks";
    // Its bottom left corner, below the "+" and clear of the frame's line along its top.
    EXPECT_EQ(Hex(client.pixel(kPlusLabel.bottomLeft())), Hex(plain["Button"])) << "the label's background";
    EXPECT_GT(Count(client, kPlusLabel, plain["WindowText"]), 0) << "the label \"+\" shows no pixel in "
                                                                << Hex(plain["WindowText"]);
    EXPECT_EQ(Hex(client.pixel(kCloseFaceSpot)), Hex(plain["PushButton"])) << "the close button's face";
  }

  QTemporaryDir FConfig;
  QProcessEnvironment FEnvironment;
};

class Schemes : public UnderScheme, public testing::WithParamInterface<SchemeRow> {
 protected:
  Theme Kind() const override { return GetParam().Kind; }
};

TEST_P(Schemes, TheWindowShowsTheColoursAPlainQtProgramGets) {
  const Reference plain = PlainQt(FEnvironment, Arguments());
  ASSERT_TRUE(plain.Colour.contains("Button")) << "the plain Qt program printed no palette";
  if (Kind() != Theme::None) {
    QProcessEnvironment bare = FEnvironment;
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME"}) bare.remove(name);
    ASSERT_NE(Hex(plain["Button"]), Hex(PlainQt(bare)["Button"]))
        << "the scheme does not reach a plain Qt program either (style " << plain.Style.toStdString()
        << "): is its theme or style installed?";
  }
  const QImage client = Grab(FClient);
  Report(GetParam().Name, plain, client);
  ASSERT_NO_FATAL_FAILURE(ExpectPlainQtColours(plain, client));
  // The thumb was built in the same colours: its ground is the background.
  EXPECT_EQ(Hex(client.pixel(kThumbGroundSpot)), Hex(plain["Button"])) << "the thumb's ground";
}

INSTANTIATE_TEST_SUITE_P(Desktop, Schemes,
                         testing::Values(SchemeRow{"NoScheme", Theme::None},
                                         SchemeRow{"Qt6ctDark", Theme::Qt6ctDark},
                                         SchemeRow{"Qt6ctHighContrast", Theme::Qt6ctHighContrast},
                                         SchemeRow{"AdwaitaDarkStyle", Theme::AdwaitaDark},
                                         SchemeRow{"AdwaitaDarkStyleOption", Theme::AdwaitaDarkOption},
                                         SchemeRow{"Gtk3Dark", Theme::Gtk3Dark}),
                         [](const testing::TestParamInfo<SchemeRow>& info) { return std::string(info.param.Name); });

// The user switches qt6ct from the dark scheme to high contrast while the program runs.
class LiveChange : public UnderScheme {
 protected:
  Theme Kind() const override { return Theme::Qt6ctDark; }
};

TEST_F(LiveChange, ReplacingTheSchemeRepaintsTheWindowAtOnceAndKeepsTheThumb) {
  const Reference before = PlainQt(FEnvironment);
  const QImage first = Grab(FClient);
  Report("LiveChangeBefore", before, first);
  ASSERT_NO_FATAL_FAILURE(ExpectPlainQtColours(before, first));

  ASSERT_NO_FATAL_FAILURE(Qt6ct(FConfig.path()).Write(kHighContrast));
  const Reference after = PlainQt(FEnvironment);
  ASSERT_NE(Hex(after["Button"]), Hex(before["Button"]));
  // qt6ct looks at its folder again a few seconds after a change; nothing else happens here.
  QImage client;
  EXPECT_TRUE(WaitUntil(
      [&] {
        client = Grab(FClient);
        return (client.pixel(kBackgroundSpot) & 0xFFFFFF) == after["Button"];
      },
      15s))
      << "the window's face is still " << Hex(client.pixel(kBackgroundSpot));
  // Every part is repainted, not only the window's face.
  Pause(300ms);
  client = Grab(FClient);
  Report("LiveChangeAfter", after, client);
  ASSERT_NO_FATAL_FAILURE(ExpectPlainQtColours(after, client));
  // A scheme change alone does not rebuild the thumb: it keeps the ground it was built with.
  EXPECT_EQ(Hex(client.pixel(kThumbGroundSpot)), Hex(before["Button"])) << "the thumb's ground";
}

// The error box, for a frame that cannot be decoded, opens in the scheme's colours.
class ErrorBoxUnderScheme : public UnderScheme {
 protected:
  Theme Kind() const override { return Theme::Qt6ctDark; }
  void BeforeStart() override {
    QFile frame(FDir.filePath("1.jpg"));
    ASSERT_TRUE(frame.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
};

TEST_F(ErrorBoxUnderScheme, TheBoxShowsTheSchemesWindowColour) {
  const Reference plain = PlainQt(FEnvironment);
  const QString box = WaitForErrorBox(5s);
  ASSERT_FALSE(box.isEmpty()) << "no error box opened";
  const QRect place = X11Desktop::Geometry(box);
  ASSERT_FALSE(place.isEmpty());
  QRgb corner = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        corner = Grab(place).pixel(2, 2) & 0xFFFFFF;
        return corner == plain["Window"];
      },
      3s))
      << "the box's background is " << Hex(corner) << ", a plain Qt program's window is " << Hex(plain["Window"]);
}

// The folder chooser (--choose), before the window opens, in the scheme's colours.
TEST(ChooserUnderScheme, TheChooserShowsTheSchemesWindowColour) {
  if (!NoDesktopBecause().empty()) GTEST_SKIP() << NoDesktopBecause();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("runtime") && QDir(dir.path()).mkdir("config"));
  QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  TheDesktop().AddEnvironment(env);
  env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
  for (const char* name : {"QT_STYLE_OVERRIDE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GTK_THEME"}) env.remove(name);
  ASSERT_NO_FATAL_FAILURE(UseScheme(Theme::Qt6ctDark, dir.filePath("config"), env));
  const Reference plain = PlainQt(env);

  QProcess program;
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(dir.path());
  program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  program.start(ZOOMING_PROGRAM, {"--choose"});
  ASSERT_TRUE(program.waitForStarted(5000));
  const CommandResult search = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Choisir le dossier"}, 10s);
  const QString id = QString::fromLatin1(search.Output.split('\n').value(0)).trimmed();
  const QRect place = X11Desktop::Geometry(id);
  QRgb corner = 0;
  const bool shown = !place.isEmpty() && WaitUntil(
                                             [&] {
                                               corner = Grab(place).pixel(2, 2) & 0xFFFFFF;
                                               return corner == plain["Window"];
                                             },
                                             3s);
  program.kill();
  program.waitForFinished(5000);
  ASSERT_FALSE(place.isEmpty()) << "no folder chooser: " << search.Output.toStdString();
  EXPECT_TRUE(shown) << "the chooser's background is " << Hex(corner) << ", a plain Qt program's window is "
                     << Hex(plain["Window"]);
}

}  // namespace
}  // namespace e2e
