/*
 * Turns argv into UTF-16 parameters through the path conversion, so bytes that are not UTF-8
 * survive the trip, and takes only '-' as an option prefix.
 */
#include "platform/CommandLine.h"

#include "platform/NativePath.h"
#include "platform/Utf.h"

namespace platform {

std::vector<std::u16string> ProgramParameters(int argc, const char* const* argv)
{
    std::vector<std::u16string> parameters;
    // argv[0], the program, is skipped; a null argv gives no parameters and a null entry gives an
    // empty one.
    for (int i = 1; i < argc && argv; ++i) {
        parameters.push_back(argv[i] ? FromNativePath(argv[i]) : std::u16string());
    }
    return parameters;
}

std::u16string ParameterText(std::u16string_view parameter)
{
    const std::optional<std::string> bytes = ToNativePath(parameter);
    // Carried bytes come back as U+FFFD here; text that cannot become bytes stays as it was.
    return bytes ? FromUtf8(*bytes) : std::u16string(parameter);
}

bool IsOptionPrefix(char16_t c)
{
    return c == u'-';
}

} // namespace platform
