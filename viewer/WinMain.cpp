// The zoom viewer's entry on Windows: a windowed program (-mwindows) with a wide command line
// (-municode), which it hands on in UTF-8. Help, version and complaints go to the console it
// was started from, if any.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/desktop/ProgramFile.h"
#include "viewer/Main.h"
#include "viewer/WinArguments.h"

namespace {

// Whether the program was handed a file, pipe or console for the standard stream.
bool Handed(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A windowed program gets no console: standard output and error go to what the program was
// handed (a redirection), else to the console of the program that started it (a Command
// Prompt), which is given UTF-8 while the program runs; with neither, they go nowhere.
class TParentConsole {
 public:
  TParentConsole() {
    const bool out = Handed(STD_OUTPUT_HANDLE);
    const bool err = Handed(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    FOldCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    if (!out && std::freopen("CONOUT$", "w", stdout) != nullptr) std::cout.clear();
    if (!err && std::freopen("CONOUT$", "w", stderr) != nullptr) std::cerr.clear();
  }
  ~TParentConsole() {
    if (FOldCodePage == 0) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    SetConsoleOutputCP(FOldCodePage);
  }
  TParentConsole(const TParentConsole&) = delete;
  TParentConsole& operator=(const TParentConsole&) = delete;

 private:
  UINT FOldCodePage = 0;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const TParentConsole console;
  std::vector<std::string> words = viewer::Utf8Arguments(GetCommandLineW());
  // The first word is the command as it was typed, which may hold the folder, quoted or not:
  // the program's title is made from the program file's own name.
  const std::string program = viewer::Utf8(platform::ProgramFile().filename().wstring());
  if (words.empty()) words.emplace_back();
  if (!program.empty()) words.front() = program;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A desktop is always there, and a windowed program's user sees no standard error.
  return viewer::RunViewer(static_cast<int>(words.size()), argv.data(),
                           {.ShowsBoxes = true, .BoxesEveryBadArgument = true});
}
