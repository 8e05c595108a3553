// The zoom viewer: shows the frames 1.jpg to 8.jpg of the folder named on its command line, or
// of the working directory, stepped by a jog slider.
#include <iostream>

#include "platform/core/Application.h"
#include "platform/desktop/ErrorBoxFront.h"
#include "platform/desktop/KeyRepeat.h"
#include "viewer/CommandLine.h"
#include "viewer/Unit1.h"

int main(int argc, char** argv) {
  // The command line is read before Qt connects to a display: help, version and bad arguments
  // need none. Qt is given only its own options.
  viewer::TCommandLine command = viewer::ParseCommandLine(argc, argv);
  if (const auto status = viewer::EnterFromCommandLine(command, std::cout, std::cerr)) return *status;

  platform::TApplication application(command.QtArgc, command.QtArgv.data());
  platform::Application->Initialize();
  // As packaging/zooming.desktop is named.
  platform::Application->SetDesktopFileName("zooming");
  // A jog key held down holds the jog: its repeats must never read as letting go.
  platform::SetKeyRepeatsAsPresses(true);
  // An error box stays above the window it blocks, whatever the compositor does.
  platform::KeepErrorBoxesInFront();
  if (const auto status = viewer::ChooseFolder(command, std::cerr)) return *status;
  platform::Application->CreateForm(viewer::Form1);
  return platform::Application->Run();
}
