// The program's command line: the folder whose frames to show, the help, the version, or a
// one-line complaint about a bad argument. Qt's standard options go on to the Qt application.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

struct TCommandLine {
  enum class TAction { Show, Help, Version, Fail };
  TAction Action = TAction::Show;
  // --choose: without a folder argument, the folder chooser asks for one.
  bool Choose = false;
  // --error-box: a folder or file that cannot be opened is reported in an error box as well as
  // on standard error, for a user who sees no terminal (the menu entry passes it).
  bool ErrorBox = false;
  std::optional<std::string> Folder;
  // Fail: the message, as it follows "zooming: ".
  std::string Error;
  // The program's name and Qt's standard options as given, for the Qt application, followed
  // by a null pointer; QtArgc counts them. They point into the argv that was parsed.
  std::vector<char*> QtArgv;
  int QtArgc = 0;
};

TCommandLine ParseCommandLine(int argc, char** argv);

// Where the folder or file argument starts the program: the frame to open on, and, when the
// argument names neither a folder nor a JPEG file, the refusal in the window's words, for the
// error box.
struct TStart {
  int Frame = 1;
  std::string Refusal;
};

// Runs before the program opens anything: prints the help or the version to out and gives 0,
// or prints the error to err and gives 2; otherwise enters the folder argument, if any, and
// gives 2 when it cannot (no such folder, not a folder). A JPEG file as the argument enters its
// folder, to open on that frame when it is one of 1.jpg to 8.jpg, else on the first. Gives
// nothing when the program goes on.
std::optional<int> EnterFromCommandLine(const TCommandLine& command, std::ostream& out, std::ostream& err,
                                        TStart* start = nullptr);

// Runs once the Qt application exists: with --choose and no folder argument, asks for the
// folder in the folder chooser, starting in the sample sequence, and enters it. Gives 0 when
// the user cancels, 2 when the chosen folder cannot be entered, nothing when the program goes on.
std::optional<int> ChooseFolder(const TCommandLine& command, std::ostream& err, TStart* start = nullptr);

// The sample sequence installed with the program: share/zooming/sample beside the folder of the
// running program, else the one under the data folder it was built for; empty when neither is
// there.
std::string SampleFolder();

}  // namespace viewer
