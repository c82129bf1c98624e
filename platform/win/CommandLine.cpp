/*
 * Uses CommandLineToArgvW only to count the parameters; with two or more, the text after the
 * program name is split at quotes by the shared splitter instead. Both '-' and '/' begin options.
 */
#include "platform/CommandLine.h"

#include "platform/win/Windows.h"

#include <shellapi.h>

#include <memory>

namespace platform {

namespace {

struct LocalFreer {
    // Releases the array CommandLineToArgvW allocated.
    void operator()(wchar_t** p) const { ::LocalFree(p); }
};

} // namespace

std::vector<std::u16string> CommandLineParameters(std::u16string_view commandLine)
{
    // CommandLineToArgvW answers the program's own path for an empty line.
    const std::wstring line(commandLine.begin(), commandLine.end());
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> arguments(
        line.empty() ? nullptr : ::CommandLineToArgvW(line.c_str(), &count));
    // A count of one or less means nothing but the program name.
    if (!arguments || count <= 1) {
        return {};
    }
    // A single parameter is taken as CommandLineToArgvW parsed it.
    if (count == 2) {
        const std::wstring_view only(arguments.get()[1]);
        return {std::u16string(only.begin(), only.end())};
    }
    return SplitAtQuotes(TextAfterProgramName(commandLine));
}

std::vector<std::u16string> ProgramParameters()
{
    const wchar_t* line = ::GetCommandLineW();
    if (!line) {
        return {};
    }
    const std::wstring_view text(line);
    // wchar_t is 16 bits on Windows, so the units copy over one for one.
    return CommandLineParameters(std::u16string(text.begin(), text.end()));
}

// Windows file names are UTF-16 already: nothing to recover.
std::u16string ParameterText(std::u16string_view parameter)
{
    return std::u16string(parameter);
}

bool IsOptionPrefix(char16_t c)
{
    return c == u'-' || c == u'/';
}

} // namespace platform
