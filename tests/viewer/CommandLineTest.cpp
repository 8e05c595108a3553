// The command line: what the real program prints and the status it ends with for help, version
// and bad arguments, with no display at all; and a folder argument that loads that folder's
// frames with the messages of a start in the folder itself.
#include <jerror.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sstream>

#include "tests/viewer/ViewerFixture.h"
#include "viewer/CommandLine.h"

namespace viewertest {
namespace {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs the program in folder with no display: no DISPLAY, no WAYLAND_DISPLAY, no platform named.
RunResult RunProgram(const QString& folder, const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  QProcess program;
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(folder);
  program.start(ZOOMING_PROGRAM, args);
  RunResult r;
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished();
    r.err = "still running after 10 s";
    return r;
  }
  if (program.exitStatus() == QProcess::NormalExit) r.status = program.exitCode();
  r.out = program.readAllStandardOutput().toStdString();
  r.err = program.readAllStandardError().toStdString();
  return r;
}

const std::string kUsage = "Usage: zooming [OPTION]... [FOLDER]\n";
std::string Hint(const std::string& line) { return "zooming: " + line + " (try 'zooming --help')\n"; }

struct ArgumentCase {
  const char* name;
  QStringList args;
  int status;
  std::string outStart;  // what standard output begins with
  std::string err;       // the whole of standard error
};

class Arguments : public testing::TestWithParam<ArgumentCase> {};

// The folder the program starts in holds a folder "one", a folder "two" and a file "a-file".
TEST_P(Arguments, PrintAndEndWithTheirStatusWithoutADisplay) {
  const ArgumentCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("one") && QDir(dir.path()).mkdir("two"));
  QFile file(dir.filePath("a-file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  const RunResult r = RunProgram(dir.path(), c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << r.out;
  if (c.outStart.empty()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Arguments,
    testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, kUsage, ""},
        ArgumentCase{"ShortHelp", {"-h"}, 0, kUsage, ""},
        ArgumentCase{"HelpBeforeAnyFolder", {"--help", "no-such"}, 0, kUsage, ""},
        ArgumentCase{"Version", {"--version"}, 0, "zooming " ZOOMING_PROJECT_VERSION "\n", ""},
        ArgumentCase{"NoSuchFolder", {"no-such"}, 2, "", "zooming: no-such: No such file or directory\n"},
        ArgumentCase{"AFileInsteadOfAFolder", {"a-file"}, 2, "", "zooming: a-file: Not a directory\n"},
        // Without a desktop to show it on, the box is left out: standard error still says it.
        ArgumentCase{"ErrorBoxWithoutADisplay", {"--error-box", "a-file"}, 2, "", "zooming: a-file: Not a directory\n"},
        ArgumentCase{"TwoFolders", {"one", "two"}, 2, "", Hint("extra operand 'two'")},
        ArgumentCase{"UnknownOption", {"--frobnicate"}, 2, "", Hint("unrecognized option '--frobnicate'")},
        ArgumentCase{"QtOptionWithoutItsValue", {"one", "-platform"}, 2, "",
                     Hint("option '-platform' requires an argument")},
        // Qt's option and its value are Qt's: the folder is the next word.
        ArgumentCase{"QtOptionThenAFolder", {"-platform", "offscreen", "no-such"}, 2, "",
                     "zooming: no-such: No such file or directory\n"},
        ArgumentCase{"FolderNamedLikeAnOptionAfterDashDash", {"--", "--help"}, 2, "",
                     "zooming: --help: No such file or directory\n"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

TEST(Help, NamesEveryOptionOfTheProgram) {
  const RunResult r = RunProgram(QDir::tempPath(), {"--help"});
  for (const char* option : {"--choose", "--error-box", "--help", "--version", "-platform"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option << " is not in\n" << r.out;
  }
}

struct FolderCase {
  const char* name;
  int bad;
  FrameKind kind;
  std::string box;  // empty: loads without a box
  bool relative;    // the folder named from its parent rather than by its whole path
};

class FolderArgument : public ViewerTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(FolderArgument, LoadsThatFoldersFramesAndNamesTheFilesAsInIt) {
  const FolderCase& c = GetParam();
  WriteFrames(c.bad, c.kind);
  QDir parent(QString::fromStdString(folder.Path().string()));
  ASSERT_TRUE(parent.cdUp());
  ASSERT_TRUE(QDir::setCurrent(parent.path()));
  const QString path = QString::fromStdString(folder.Path().string());
  const std::string argument = (c.relative ? QDir(path).dirName() : path).toStdString();
  std::vector<std::string> words{"zooming", argument};
  std::vector<char*> args{words[0].data(), words[1].data(), nullptr};

  const viewer::TCommandLine command = viewer::ParseCommandLine(2, args.data());
  std::ostringstream out, err;
  ASSERT_EQ(viewer::EnterFromCommandLine(command, out, err), std::nullopt) << err.str();
  EXPECT_EQ(viewer::ChooseFolder(command, err), std::nullopt) << "no chooser without --choose";
  app->CreateForm(viewer::Form1);
  viewer::Form1->Timer1->SetEnabled(false);

  EXPECT_EQ(out.str() + err.str(), "");
  if (c.box.empty()) {
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  } else {
    EXPECT_EQ(boxes, (std::vector<Box>{Box{"Zooming", c.box}}));
  }
  const int loaded = c.box.empty() ? 8 : c.bad - 1;
  for (int i = 1; i <= loaded; ++i) {
    ASSERT_NE(viewer::Frames[i], nullptr) << i;
    EXPECT_NE(viewer::Frames[i]->Picture().Graphic(), nullptr) << i;
  }
  Tick();
  if (loaded >= 1) {
    EXPECT_TRUE(ShowsFrame(1)) << "the folder's own frame 1 shows at the first tick";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderArgument,
    testing::Values(FolderCase{"AllGood", 0, FrameKind::Good, "", false},
                    FolderCase{"AllGoodByRelativeName", 0, FrameKind::Good, "", true},
                    FolderCase{"FirstMissing", 1, FrameKind::Missing, "Impossible d'ouvrir le fichier 1.jpg.", false},
                    FolderCase{"FourthMissingByRelativeName", 4, FrameKind::Missing,
                               "Impossible d'ouvrir le fichier 4.jpg.", true},
                    FolderCase{"NotAJpeg", 6, FrameKind::NotJpeg, "Erreur JPEG #" + std::to_string(JERR_NO_SOI) + ".", false}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A JPEG file opens its folder: on that frame when it is one of 1.jpg to 8.jpg, else on the
// first; a file that is neither keeps the refusal of a path that is no folder.
struct FileCase {
  const char* name;
  const char* file;    // in the frames' folder, written by the test unless it is a frame
  bool jpeg;           // the test writes a JPEG picture there, else a few bytes of text
  bool relative;       // named from the frames' folder itself
  int frame;           // the frame shown at the first tick; 0: refused
  std::string err;     // standard error after "zooming: <argument>: "
  std::string refusal; // the box's text after "<argument> "
};

class FileArgument : public ViewerTest, public testing::WithParamInterface<FileCase> {
 protected:
  void TearDown() override {
    viewer::FirstFrame = 1;
    ViewerTest::TearDown();
  }
};

TEST_P(FileArgument, OpensItsFolderOnItsFrameOrRefusesIt) {
  const FileCase& c = GetParam();
  WriteFrames();
  const QString path = QString::fromStdString((folder.Path() / c.file).string());
  if (!QFile::exists(path) && std::string(c.file) != "missing.jpg") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (c.jpeg) {
      const std::vector<unsigned char> bytes = FrameBytes(5);
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    } else {
      file.write("not a picture\n");
    }
  }
  ASSERT_TRUE(QDir::setCurrent(c.relative ? QString::fromStdString(folder.Path().string()) : QDir::tempPath()));
  std::string argument = (c.relative ? QString(c.file) : path).toStdString();
  std::vector<char*> args{name, argument.data(), nullptr};
  const viewer::TCommandLine command = viewer::ParseCommandLine(2, args.data());
  std::ostringstream out, err;
  viewer::TStart start;
  const std::optional<int> status = viewer::EnterFromCommandLine(command, out, err, &start);
  EXPECT_EQ(out.str(), "");
  if (c.frame == 0) {
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.str(), "zooming: " + argument + ": " + c.err + "\n");
    EXPECT_EQ(start.Refusal, argument + " " + c.refusal);
    return;
  }
  ASSERT_EQ(status, std::nullopt) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(start.Refusal, "");
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(QString::fromStdString(folder.Path().string())).canonicalPath()) << "the file's folder was not entered";
  viewer::FirstFrame = start.Frame;
  app->CreateForm(viewer::Form1);
  viewer::Form1->Timer1->SetEnabled(false);
  Tick();
  EXPECT_TRUE(ShowsFrame(c.frame)) << "frame " << c.frame << " should show at the first tick";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileArgument,
    testing::Values(FileCase{"FirstFrame", "1.jpg", true, false, 1, "", ""},
                    FileCase{"ThirdFrame", "3.jpg", true, false, 3, "", ""},
                    FileCase{"LastFrame", "8.jpg", true, false, 8, "", ""},
                    FileCase{"AFrameNamedWithoutItsFolder", "6.jpg", true, true, 6, "", ""},
                    FileCase{"AnotherJpegFile", "photo.jpeg", true, false, 1, "", ""},
                    FileCase{"AJpegNamedLikeNoFrame", "9.jpg", true, false, 1, "", ""},
                    FileCase{"NotAJpegFile", "notes.txt", false, false, 0, "Not a directory",
                             "n'est ni un dossier ni une image JPEG"},
                    FileCase{"ATextFileNamedJpg", "photo.jpg", false, false, 0, "Not a directory",
                             "n'est ni un dossier ni une image JPEG"},
                    FileCase{"NoSuchFile", "missing.jpg", false, false, 0, "No such file or directory", "n'existe pas"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace viewertest
