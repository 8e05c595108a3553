// The program's command line, read before the Qt application exists so that a bad argument is
// reported without a display; and the folder chooser that the menu entry asks for.
#include "viewer/CommandLine.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string_view>
#include <system_error>

#include "platform/desktop/Dialogs.h"
#include "platform/desktop/ProgramFile.h"

namespace viewer {

namespace {

namespace fs = std::filesystem;

// Reads argv in one pass into a TCommandLine, which is then acted on in two stages:
// EnterFromCommandLine, and ChooseFolder for --choose. Both give an exit code to leave with, or
// nothing to go on. Entering a folder changes the working directory of the whole process, so
// relative file names resolve there afterwards. Qt's options are only recognised here, to tell
// them from mistakes and to know which take the next word, and are handed on through QtArgv.
constexpr std::string_view kProgram = "zooming";

// The toolkit's own options, which it reads itself.
struct TQtOption {
  std::string_view Name;
  bool TakesValue;
  bool ValueAfterEquals;  // also written -name=value
};
#if defined(_WIN32)
// The Windows backend takes none.
constexpr std::array<TQtOption, 0> kQtOptions{};
constexpr std::string_view kQtOptionsHelp;
#else
// The options every Qt program takes (QGuiApplication's and QApplication's, with the xcb
// platform's -display and -geometry), each with one dash or two.
constexpr std::array<TQtOption, 14> kQtOptions{{
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"session", true, false},
    {"display", true, false},
    {"geometry", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"reverse", false, false},
    {"widgetcount", false, false},
}};
constexpr std::string_view kQtOptionsHelp =
    "\n"
    "Qt's standard options are taken too, such as -platform NAME and -display DISPLAY.\n";
#endif

// Needs an arg that begins with '-'. "--style=x" is cut to "style" with withValue true and
// matches; "-platform=x" finds nothing, because that option has no '=' form. withValue is set even
// when the result is null.
const TQtOption* FindQtOption(std::string_view arg, bool& withValue) {
  std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
  const auto equals = name.find('=');
  withValue = equals != std::string_view::npos;
  name = name.substr(0, equals);
  for (const TQtOption& option : kQtOptions) {
    if (option.Name == name && (!withValue || option.ValueAfterEquals)) return &option;
  }
  return nullptr;
}

// A usage error: what is wrong with the word arg, and the hint.
TCommandLine Fail(TCommandLine command, std::string_view what, std::string_view arg, std::string_view after = {}) {
  command.Action = TCommandLine::TAction::Fail;
  std::string& e = command.Error;
  e.append(what).append(" '").append(arg).append("'").append(after);
  e.append(" (try '").append(kProgram).append(" --help')");
  // The application that shows the error box takes the program's name from it.
  command.QtArgc = static_cast<int>(command.QtArgv.size());
  command.QtArgv.push_back(nullptr);
  return command;
}

// Paths are UTF-8 on Windows and the file system's bytes elsewhere; a path made from
// char8_t is read as UTF-8 on Windows and kept byte for byte elsewhere.
fs::path PathOf(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string TextOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A frame's file name, "1.jpg" to "8.jpg": its number; else 0.
int FrameNumberOf(const fs::path& name) {
  const std::string n = TextOf(name);
  if (n.size() == 5 && n[0] >= '1' && n[0] <= '8' && n.substr(1) == ".jpg") return n[0] - '0';
  return 0;
}

// A file that begins as every JPEG file does, with the start-of-image marker.
bool BeginsAsJpeg(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[3] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return in.gcount() == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The refusal of what cannot be opened, in the window's words.
std::string Refusal(const std::string& path, const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return path + " n'existe pas";
  if (error == std::errc::not_a_directory) return path + " n'est ni un dossier ni une image JPEG";
  return "Impossible d'ouvrir le dossier " + path;
}

// Why a path cannot be entered, in the same words on every system: the C library's for the
// two that a user meets.
std::string Reason(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return "No such file or directory";
  if (error == std::errc::not_a_directory) return "Not a directory";
  return error.message();
}

// Enters the folder named, or the folder of the JPEG file named, and tells where to start.
std::optional<int> Enter(const std::string& path, std::ostream& err, TStart* start) {
  std::error_code error;
  fs::path folder = PathOf(path);
  int frame = 1;
  if (fs::is_regular_file(folder, error)) {
    const fs::path file = folder;
    const int number = FrameNumberOf(file.filename());
    if (number != 0 || BeginsAsJpeg(file)) {
      folder = file.parent_path();
      frame = number != 0 ? number : 1;
    }
  }
  error.clear();
  // A file named without its folder is in the working folder.
  if (!folder.empty()) fs::current_path(folder, error);
  // Windows tells a missing folder, and a file that is no folder, with errors of its own.
  if (error && error != std::errc::not_a_directory) {
    std::error_code ignored;
    const fs::file_type type = fs::status(folder, ignored).type();
    if (type == fs::file_type::not_found) error = std::make_error_code(std::errc::no_such_file_or_directory);
    else if (type != fs::file_type::directory && type != fs::file_type::none)
      error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) {
    if (start != nullptr) start->Frame = frame;
    return std::nullopt;
  }
  err << kProgram << ": " << path << ": " << Reason(error) << '\n';
  if (start != nullptr) start->Refusal = Refusal(path, error);
  return 2;
}

void PrintHelp(std::ostream& out) {
  out << "Usage: zooming [OPTION]... [FOLDER]\n"
         "Show the zoom sequence 1.jpg to 8.jpg of FOLDER (by default the working folder),\n"
         "stepped through with a jog slider. FOLDER may also be a JPEG file: its folder opens,\n"
         "on that picture when it is one of 1.jpg to 8.jpg, else on the first.\n"
         "\n"
         "      --choose   without FOLDER, choose the folder in a folder chooser first,\n"
         "                   which starts in the sample sequence\n"
         "      --error-box  report a FOLDER that cannot be opened in an error box too,\n"
         "                   for a start from the menu, where no one reads standard error\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --         end of the options: what follows is FOLDER, even if it begins with '-'\n"
      << kQtOptionsHelp;
  if (const std::string sample = SampleFolder(); !sample.empty()) {
    out << "The sample sequence is in " << sample << ".\n";
  }
}

}  // namespace

TCommandLine ParseCommandLine(int argc, char** argv) {
  TCommandLine command;
  if (argc > 0) command.QtArgv.push_back(argv[0]);
  std::vector<std::string_view> folders;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options || !arg.starts_with('-') || arg == "-") {
      folders.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "--help" || arg == "-h") {
      command.Action = TCommandLine::TAction::Help;
      return command;
    } else if (arg == "--version") {
      command.Action = TCommandLine::TAction::Version;
      return command;
    } else if (arg == "--choose") {
      command.Choose = true;
    } else if (arg == "--error-box") {
      command.ErrorBox = true;
    } else {
      bool withValue = false;
      const TQtOption* option = FindQtOption(arg, withValue);
      if (option == nullptr) return Fail(std::move(command), "unrecognized option", arg);
      command.QtArgv.push_back(argv[i]);
      if (option->TakesValue && !withValue) {
        if (i + 1 == argc) return Fail(std::move(command), "option", arg, " requires an argument");
        command.QtArgv.push_back(argv[++i]);
      }
    }
  }
  if (folders.size() > 1) return Fail(std::move(command), "extra operand", folders[1]);
  if (!folders.empty()) command.Folder = std::string(folders.front());
  command.QtArgc = static_cast<int>(command.QtArgv.size());
  command.QtArgv.push_back(nullptr);
  return command;
}

std::optional<int> EnterFromCommandLine(const TCommandLine& command, std::ostream& out, std::ostream& err,
                                        TStart* start) {
  switch (command.Action) {
    case TCommandLine::TAction::Help:
      PrintHelp(out);
      return 0;
    case TCommandLine::TAction::Version:
      out << kProgram << ' ' << ZOOMING_VERSION << '\n';
      return 0;
    case TCommandLine::TAction::Fail:
      err << kProgram << ": " << command.Error << '\n';
      return 2;
    case TCommandLine::TAction::Show:
      break;
  }
  if (command.Folder) return Enter(*command.Folder, err, start);
  return std::nullopt;
}

std::optional<int> ChooseFolder(const TCommandLine& command, std::ostream& err, TStart* start) {
  if (!command.Choose || command.Folder) return std::nullopt;
  std::string folder;
  if (!platform::SelectDirectory("Choisir le dossier de la séquence", SampleFolder(), folder)) return 0;
  return Enter(folder, err, start);
}

std::string SampleFolder() {
  std::error_code error;
  const fs::path program = platform::ProgramFile();
  if (!program.empty()) {
    const fs::path beside = (program.parent_path() / ZOOMING_SAMPLE_FROM_BINDIR).lexically_normal();
    if (fs::is_directory(beside, error)) return TextOf(beside);
  }
  // A build for Windows has no data folder of its own: what it installs is beside it.
  const std::string installed = ZOOMING_SAMPLE_DIR;
  if (!installed.empty() && fs::is_directory(PathOf(installed), error)) return installed;
  return {};
}

}  // namespace viewer
