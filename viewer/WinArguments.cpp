// The wide command line into UTF-8 words.
#include "viewer/WinArguments.h"

#include <windows.h>
#include <shellapi.h>

namespace viewer {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // This first call only measures. With the size passed explicitly no terminating null is counted,
  // so "é", one UTF-16 unit, gives a length of 2.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::vector<std::string> Utf8Arguments(const wchar_t* commandLine) {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(commandLine, &count);
  if (wide == nullptr) return words;
  for (int i = 0; i < count; ++i) words.push_back(Utf8(wide[i]));
  // The pointer array and its words are one block, freed by this single call once each word has
  // been copied.
  LocalFree(wide);
  return words;
}

}  // namespace viewer
