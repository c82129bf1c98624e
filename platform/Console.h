// Console output of UTF-16 text. On Linux it goes out as UTF-8; on Windows
// see platform/win/Console.cpp (the console's code page).
#pragma once

#include <string_view>

namespace platform {

// Writes the text to standard output as it is (no line end added).
void WriteConsole(std::u16string_view text);

// Writes one line to standard error.
void WriteErrorLine(std::u16string_view text);

} // namespace platform
