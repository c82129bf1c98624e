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

#if defined(_WIN32)
// The parameters after the program name, from GetCommandLineW.
std::vector<std::u16string> ProgramParameters();

// The parameters of a raw command line (program name first): with at most
// one argument after the program name, that argument as the platform's own
// rules unquote it; with more, the text after the program name split by
// SplitAtQuotes.
std::vector<std::u16string> CommandLineParameters(std::u16string_view commandLine);
#else
// The parameters after the program name.
std::vector<std::u16string> ProgramParameters(int argc, const char* const* argv);
#endif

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

// The text of a raw command line after the program name and the blanks that
// follow it. The program name ends at its closing quote when it begins with
// one, else at the first blank or tab.
std::u16string_view TextAfterProgramName(std::u16string_view commandLine);

} // namespace platform
