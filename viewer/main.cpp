// The zoom viewer: shows the frames 1.jpg to 8.jpg of the folder named on its command line, or
// of the working directory, stepped by a jog slider.
#include <cstdlib>
#include <iostream>
#include <optional>

#include "platform/core/Application.h"
#include "platform/desktop/ErrorBoxFront.h"
#include "platform/desktop/KeyRepeat.h"
#include "viewer/CommandLine.h"
#include "viewer/Unit1.h"

namespace {

// A refusal goes to an error box as well when the command line asks for it and there is a
// desktop to show it on.
bool BoxesTheRefusal(const viewer::TCommandLine& command, const viewer::TStart& start) {
  if (!command.ErrorBox || start.Refusal.empty()) return false;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is read before Qt connects to a display: help, version and bad arguments
  // need none. Qt is given only its own options.
  viewer::TCommandLine command = viewer::ParseCommandLine(argc, argv);
  viewer::TStart start;
  std::optional<int> status = viewer::EnterFromCommandLine(command, std::cout, std::cerr, &start);
  if (status && !BoxesTheRefusal(command, start)) return *status;

  platform::TApplication application(command.QtArgc, command.QtArgv.data());
  platform::Application->Initialize();
  // As packaging/zooming.desktop is named.
  platform::Application->SetDesktopFileName("zooming");
  // A jog key held down holds the jog: its repeats must never read as letting go.
  platform::SetKeyRepeatsAsPresses(true);
  // An error box stays above the window it blocks, whatever the compositor does.
  platform::KeepErrorBoxesInFront();
  if (!status) status = viewer::ChooseFolder(command, std::cerr, &start);
  if (status) {
    if (BoxesTheRefusal(command, start)) platform::Application->ShowException(start.Refusal);
    return *status;
  }
  viewer::FirstFrame = start.Frame;
  platform::Application->CreateForm(viewer::Form1);
  return platform::Application->Run();
}
