#include "platform/CommandLine.h"

#include "platform/NativePath.h"
#include "platform/Utf.h"

namespace platform {

std::vector<std::u16string> ProgramParameters(int argc, const char* const* argv)
{
    std::vector<std::u16string> parameters;
    for (int i = 1; i < argc && argv; ++i) {
        parameters.push_back(argv[i] ? FromNativePath(argv[i]) : std::u16string());
    }
    return parameters;
}

std::u16string ParameterText(std::u16string_view parameter)
{
    const std::optional<std::string> bytes = ToNativePath(parameter);
    return bytes ? FromUtf8(*bytes) : std::u16string(parameter);
}

bool IsOptionPrefix(char16_t c)
{
    return c == u'-';
}

std::vector<std::u16string> SplitAtQuotes(std::u16string_view rawCommandLine)
{
    std::vector<std::u16string> pieces;
    std::size_t pos = 0;
    while (pos < rawCommandLine.size()) {
        pos = rawCommandLine.find_first_not_of(u'"', pos);
        if (pos == std::u16string_view::npos) {
            break;
        }
        std::size_t end = rawCommandLine.find(u'"', pos);
        if (end == std::u16string_view::npos) {
            end = rawCommandLine.size();
        }
        const std::u16string_view piece = rawCommandLine.substr(pos, end - pos);
        if (piece.find_first_not_of(u' ') != std::u16string_view::npos) {
            pieces.emplace_back(piece);
        }
        pos = end;
    }
    return pieces;
}

} // namespace platform
