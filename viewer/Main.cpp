// The program's start: the command line is read before the application exists, so that help,
// version and bad arguments need no display; then the folder chooser if asked, the window and
// the event loop.
#include "viewer/Main.h"

#include <iostream>
#include <optional>
#include <string>

#include "platform/core/Application.h"
#include "platform/desktop/ErrorBoxFront.h"
#include "platform/desktop/KeyRepeat.h"
#include "viewer/CommandLine.h"
#include "viewer/Unit1.h"

namespace viewer {

namespace {

// What the error box says of a start that cannot go on, or nothing when no box is shown: a
// usage error in the words of standard error, a folder or file that cannot be opened in the
// window's words.
std::string BoxedComplaint(const TCommandLine& command, const TStart& start, const TDesktop& desktop) {
  if (!desktop.ShowsBoxes) return {};
  if (command.Action == TCommandLine::TAction::Fail) return desktop.BoxesEveryBadArgument ? command.Error : "";
  if (start.Refusal.empty() || !(command.ErrorBox || desktop.BoxesEveryBadArgument)) return {};
  return start.Refusal;
}

}  // namespace

int RunViewer(int argc, char** argv, const TDesktop& desktop) {
  TCommandLine command = ParseCommandLine(argc, argv);
  TStart start;
  std::optional<int> status = EnterFromCommandLine(command, std::cout, std::cerr, &start);
  if (status && BoxedComplaint(command, start, desktop).empty()) return *status;

  // The toolkit's application is given only its own options.
  platform::TApplication application(command.QtArgc, command.QtArgv.data());
  platform::Application->Initialize();
  // As packaging/zooming.desktop is named.
  platform::Application->SetDesktopFileName("zooming");
  // A jog key held down holds the jog: its repeats must never read as letting go.
  platform::SetKeyRepeatsAsPresses(true);
  // An error box stays above the window it blocks, whatever the window manager does.
  platform::KeepErrorBoxesInFront();
  if (!status) status = ChooseFolder(command, std::cerr, &start);
  if (status) {
    if (const std::string complaint = BoxedComplaint(command, start, desktop); !complaint.empty())
      platform::Application->ShowException(complaint);
    return *status;
  }
  FirstFrame = start.Frame;
  platform::Application->CreateForm(Form1);
  return platform::Application->Run();
}

}  // namespace viewer
