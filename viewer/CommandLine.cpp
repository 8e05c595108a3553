// The program's command line, read before the Qt application exists so that a bad argument is
// reported without a display; and the folder chooser that the menu entry asks for.
#include "viewer/CommandLine.h"

#include <array>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <system_error>

#include "platform/desktop/Dialogs.h"

namespace viewer {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "zooming";

// The options every Qt program takes (QGuiApplication's and QApplication's, with the xcb
// platform's -display and -geometry), each with one dash or two. Qt reads them itself.
struct TQtOption {
  std::string_view Name;
  bool TakesValue;
  bool ValueAfterEquals;  // also written -name=value
};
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
  return command;
}

std::optional<int> Enter(const std::string& folder, std::ostream& err) {
  std::error_code error;
  fs::current_path(folder, error);
  if (!error) return std::nullopt;
  err << kProgram << ": " << folder << ": " << error.message() << '\n';
  return 2;
}

void PrintHelp(std::ostream& out) {
  out << "Usage: zooming [OPTION]... [FOLDER]\n"
         "Show the zoom sequence 1.jpg to 8.jpg of FOLDER (by default the working folder),\n"
         "stepped through with a jog slider.\n"
         "\n"
         "      --choose   without FOLDER, choose the folder in a folder chooser first,\n"
         "                   which starts in the sample sequence\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --         end of the options: what follows is FOLDER, even if it begins with '-'\n"
         "\n"
         "Qt's standard options are taken too, such as -platform NAME and -display DISPLAY.\n";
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

std::optional<int> EnterFromCommandLine(const TCommandLine& command, std::ostream& out, std::ostream& err) {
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
  if (command.Folder) return Enter(*command.Folder, err);
  return std::nullopt;
}

std::optional<int> ChooseFolder(const TCommandLine& command, std::ostream& err) {
  if (!command.Choose || command.Folder) return std::nullopt;
  std::string folder;
  if (!platform::SelectDirectory("Choisir le dossier de la séquence", SampleFolder(), folder)) return 0;
  return Enter(folder, err);
}

std::string SampleFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path beside = (program.parent_path() / ZOOMING_SAMPLE_FROM_BINDIR).lexically_normal();
    if (fs::is_directory(beside, error)) return beside.string();
  }
  if (fs::is_directory(ZOOMING_SAMPLE_DIR, error)) return ZOOMING_SAMPLE_DIR;
  return {};
}

}  // namespace viewer
