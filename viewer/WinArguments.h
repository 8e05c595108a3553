// The command line as Windows gives it, one wide string, split into the program's UTF-8 words.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// Splits commandLine as every Windows program does (CommandLineToArgvW: quotes group words,
// backslashes escape quotes) and gives each word in UTF-8; no words when it cannot be split.
std::vector<std::string> Utf8Arguments(const wchar_t* commandLine);

// The UTF-16 text in UTF-8.
std::string Utf8(const std::wstring& text);

}  // namespace viewer
