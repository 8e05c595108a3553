// The command line on Windows: the wide command line split into UTF-8 words, and the words
// read as on Linux, with the same messages and statuses, folders with accents included.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/CommandLine.h"
#include "viewer/WinArguments.h"

namespace {

namespace fs = std::filesystem;

// UTF-8 as the compiler writes it, independently of the conversions under test.
std::string U8(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }

// The words expected include the program's own name, which stays the first word, as argv[0] would
// be.
struct SplitCase {
  const char* name;
  const wchar_t* commandLine;
  std::vector<std::string> words;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails.
// Without it the struct would be shown as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class WideCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(WideCommandLine, SplitsIntoUtf8Words) {
  EXPECT_EQ(viewer::Utf8Arguments(GetParam().commandLine), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, WideCommandLine,
    testing::Values(
        SplitCase{"ProgramAlone", L"zooming.exe", {"zooming.exe"}},
        SplitCase{"QuotedProgramWithSpaces", L"\"C:\\Program Files\\Zooming\\zooming.exe\" --choose",
                  {"C:\\Program Files\\Zooming\\zooming.exe", "--choose"}},
        SplitCase{"FolderWithAccents", L"zooming \"C:\\Séquence d'été\"", {"zooming", U8(u8"C:\\Séquence d'été")}},
        // Beyond the first plane: a surrogate pair in UTF-16, four bytes in UTF-8.
        SplitCase{"OutsideTheFirstPlane", L"zooming \U0001F50D", {"zooming", U8(u8"\U0001F50D")}},
        SplitCase{"EscapedQuote", L"zooming \"a\\\"b\"", {"zooming", "a\"b"}},
        SplitCase{"TrailingBackslashOutsideQuotes", L"zooming C:\\frames\\", {"zooming", "C:\\frames\\"}},
        SplitCase{"EmptyWord", L"zooming \"\" x", {"zooming", "", "x"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// A fresh folder for each test, made the working folder, holding a folder "one", a folder
// "two", a file "a-file" and a folder "Séquence d'été" with 3.jpg and photo.jpeg, each begun
// as a JPEG file is.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id keeps test processes that run at the same time out of each other's folder. An
    // id can come back, so whatever an earlier run left under the same name is removed before the
    // folder is made.
    root = fs::path(temp) / (L"zooming-command-line-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(root);
    ASSERT_TRUE(fs::create_directories(root / L"one"));
    ASSERT_TRUE(fs::create_directory(root / L"two"));
    ASSERT_TRUE(fs::create_directory(root / kAccents));
    Write(root / L"a-file", "not a picture\n");
    Write(root / kAccents / L"3.jpg", "\xFF\xD8\xFF\xE0");
    Write(root / kAccents / L"photo.jpeg", "\xFF\xD8\xFF\xE0");
    // Taken before the working folder changes, as TearDown goes back to it.
    old = fs::current_path();
    fs::current_path(root);
  }
  void TearDown() override {
    // The working folder must be left first: Windows does not remove a folder that is a process's
    // current one.
    fs::current_path(old);
    fs::remove_all(root);
  }

  // The bytes are written as a C string, up to the first zero byte, so they must hold none. Binary
  // mode keeps a line feed from becoming two bytes.
  static void Write(const fs::path& file, const char* bytes) { std::ofstream(file, std::ios::binary) << bytes; }

  // The working folder, as Windows tells it.
  static std::wstring WorkingFolder() {
    // Asked with no buffer, Windows gives the size including the closing null; asked with one that
    // is large enough, the length without it. For C:\one that is 7, then 6, and the second resize
    // drops the null.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
  }

  // A status of nullopt means the words were accepted and the program would go on; a number is the
  // status it ends with.
  struct Result {
    std::optional<int> status;
    std::string out, err;
    viewer::TStart start;
  };
  // Parses and enters within the test's own process, so a folder that is accepted becomes the
  // working folder of the test itself. The words are taken by value because argv needs writable
  // characters. The program's name goes in before any pointer is taken, since an insertion could
  // move the strings. The closing null is not counted in the number of words.
  static Result Run(std::vector<std::string> words) {
    words.insert(words.begin(), "zooming.exe");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const viewer::TCommandLine command = viewer::ParseCommandLine(static_cast<int>(words.size()), argv.data());
    std::ostringstream out, err;
    Result r;
    r.status = viewer::EnterFromCommandLine(command, out, err, &r.start);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  static inline const wchar_t* kAccents = L"Séquence d'été";
  fs::path root, old;
};

std::string Hint(const std::string& line) { return "zooming: " + line + " (try 'zooming --help')\n"; }

// An empty outStart means that nothing at all may be printed. The refusal is filled only where a
// path was refused; a mistake in the options or the number of operands leaves it empty.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string outStart;  // what the output begins with
  std::string err;       // the whole of the errors
  std::string refusal;   // what the error box says
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Arguments : public CommandLine, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(Arguments, PrintAndEndWithTheirStatus) {
  const ArgumentCase& c = GetParam();
  const Result r = Run(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << r.out;
  // An empty start matches any output, so silence needs a check of its own.
  if (c.outStart.empty()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.start.Refusal, c.refusal);
  EXPECT_EQ(WorkingFolder(), root.wstring()) << "a bad argument leaves the working folder as it was";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Arguments,
    testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "Usage: zooming [OPTION]... [FOLDER]\n", "", ""},
        ArgumentCase{"ShortHelp", {"-h"}, 0, "Usage: zooming [OPTION]... [FOLDER]\n", "", ""},
        ArgumentCase{"HelpBeforeAnyFolder", {"--help", "no-such"}, 0, "Usage: zooming", "", ""},
        ArgumentCase{"Version", {"--version"}, 0, "zooming " ZOOMING_PROJECT_VERSION "\n", "", ""},
        ArgumentCase{"NoSuchFolder", {"no-such"}, 2, "", "zooming: no-such: No such file or directory\n",
                     "no-such n'existe pas"},
        ArgumentCase{"NoSuchFolderWithAccents", {U8(u8"Dossier d'été")}, 2, "",
                     U8(u8"zooming: Dossier d'été: No such file or directory\n"), U8(u8"Dossier d'été n'existe pas")},
        ArgumentCase{"AFileInsteadOfAFolder", {"a-file"}, 2, "", "zooming: a-file: Not a directory\n",
                     "a-file n'est ni un dossier ni une image JPEG"},
        ArgumentCase{"TwoFolders", {"one", "two"}, 2, "", Hint("extra operand 'two'"), ""},
        ArgumentCase{"UnknownOption", {"--frobnicate"}, 2, "", Hint("unrecognized option '--frobnicate'"), ""},
        // Qt's options are no options of the Windows program.
        ArgumentCase{"QtOption", {"-platform", "offscreen"}, 2, "", Hint("unrecognized option '-platform'"), ""},
        ArgumentCase{"FolderNamedLikeAnOptionAfterDashDash", {"--", "--help"}, 2, "",
                     "zooming: --help: No such file or directory\n", "--help n'existe pas"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, HelpNamesTheProgramsOptionsAndNoneOfQts) {
  const std::string out = Run({"--help"}).out;
  for (const char* option : {"--choose", "--error-box", "--help", "--version"})
    EXPECT_NE(out.find(option), std::string::npos) << option << " is not in\n" << out;
  EXPECT_EQ(out.find("Qt"), std::string::npos) << out;
}

struct EnterCase {
  const char* name;
  std::string arg;          // from the working folder, UTF-8
  const wchar_t* entered;   // the folder entered, under the working folder
  int frame;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class Entering : public CommandLine, public testing::WithParamInterface<EnterCase> {};

TEST_P(Entering, EntersTheFolderWithItsAccentsAndOpensOnTheFrame) {
  const EnterCase& c = GetParam();
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "by its whole path" : "from the working folder");
    // The round before has entered the folder, and a relative argument would then be looked up
    // inside it.
    fs::current_path(root);
    // Only the joint is a backslash, so the case with a slash mixes both separators in its whole
    // path.
    const std::string arg = whole ? viewer::Utf8(root.wstring()) + "\\" + c.arg : c.arg;
    const Result r = Run({arg});
    ASSERT_EQ(r.status, std::nullopt) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(WorkingFolder(), (root / c.entered).wstring());
    EXPECT_EQ(r.start.Frame, c.frame);
  }
}

// Only 3.jpg chooses a frame of its own; a folder, or a JPEG not named after a frame, opens on 1.
INSTANTIATE_TEST_SUITE_P(
    Folders, Entering,
    testing::Values(EnterCase{"Folder", "one", L"one", 1},
                    EnterCase{"FolderWithAccents", U8(u8"Séquence d'été"), L"Séquence d'été", 1},
                    EnterCase{"FrameInIt", U8(u8"Séquence d'été\\3.jpg"), L"Séquence d'été", 3},
                    EnterCase{"FrameInItWithSlashes", U8(u8"Séquence d'été/3.jpg"), L"Séquence d'été", 3},
                    EnterCase{"AnotherJpegInIt", U8(u8"Séquence d'été\\photo.jpeg"), L"Séquence d'été", 1}),
    [](const testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

// The program's own folder, where the packages put the sample beside it.
TEST(SampleFolder, IsTheFolderSampleBesideTheProgram) {
  std::wstring program(MAX_PATH, L'\0');
  // The call returns the length without the closing null, so the resize leaves just the path.
  program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  const fs::path sample = fs::path(program).parent_path() / L"sample";
  // False when the folder was already there, so a sample that the test did not make is not removed
  // at the end.
  const bool made = fs::create_directory(sample);
  EXPECT_EQ(viewer::SampleFolder(), viewer::Utf8(sample.wstring()));
  if (made) fs::remove(sample);
}

}  // namespace
