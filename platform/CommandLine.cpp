/*
 * Cuts raw command lines apart: SplitAtQuotes splits the text into pieces at quotes, and
 * TextAfterProgramName strips the leading program name.
 */
#include "platform/CommandLine.h"

namespace platform {

std::vector<std::u16string> SplitAtQuotes(std::u16string_view rawCommandLine)
{
    std::vector<std::u16string> pieces;
    std::size_t pos = 0;
    while (pos < rawCommandLine.size()) {
        // Any run of quotes is a boundary, so `a "b c" "" d` gives "a ", "b c" and " d". The lone
        // space between the quote runs is dropped.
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

std::u16string_view TextAfterProgramName(std::u16string_view commandLine)
{
    std::size_t pos = 0;
    if (!commandLine.empty() && commandLine.front() == u'"') {
        pos = commandLine.find(u'"', 1);
        // With an unclosed quote, the whole line counts as the program name and empty text comes
        // back. `"my prog"  -a b` yields "-a b".
        pos = pos == std::u16string_view::npos ? commandLine.size() : pos + 1;
    } else {
        pos = commandLine.find_first_of(u" \t");
        pos = pos == std::u16string_view::npos ? commandLine.size() : pos;
    }
    pos = commandLine.find_first_not_of(u" \t", pos);
    return pos == std::u16string_view::npos ? std::u16string_view() : commandLine.substr(pos);
}

} // namespace platform
