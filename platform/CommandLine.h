// The program's parameters as UTF-16 texts. Linux: an argument's bytes
// convert as a path does (NativePath.h), so that any file name passes intact.
// Linux: the shell has already split and unquoted the arguments, so each
// argument is one parameter, and only "-" marks an option ("/" begins an
// absolute path). Windows: with more than one argument the raw command line
// is split at double quotes (SplitAtQuotes), and "-" or "/" mark an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The parameters after the program name.
std::vector<std::u16string> ProgramParameters(int argc, const char* const* argv);

// A parameter that is a name rather than a path, as text: what its bytes
// held that was not UTF-8 becomes U+FFFD, as in any other text.
std::u16string ParameterText(std::u16string_view parameter);

// Whether a parameter starting with this character is an option, whose first
// character is then dropped.
bool IsOptionPrefix(char16_t c);

// Splits a raw command line at every run of double quotes and keeps the
// pieces holding more than spaces (the pieces keep their own spaces):
// a quoted argument is taken literally, "" vanishes, and unquoted words
// between quoted arguments stay together as one piece.
std::vector<std::u16string> SplitAtQuotes(std::u16string_view rawCommandLine);

} // namespace platform
