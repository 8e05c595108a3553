// The zoom viewer: shows the frames 1.jpg to 8.jpg of the working directory, stepped by a jog
// slider.
#include "platform/Application.h"
#include "viewer/Unit1.h"

int main(int argc, char** argv) {
  platform::TApplication application(argc, argv);
  platform::Application->Initialize();
  // As packaging/zooming.desktop is named.
  platform::Application->SetDesktopFileName("zooming");
  platform::Application->CreateForm(viewer::Form1);
  return platform::Application->Run();
}
