/*
 * Writes UTF-16 text as UTF-8 to stdout, or to stderr with a line end, flushing after each write.
 */
#include "platform/Console.h"

#include "platform/Utf.h"

#include <cstdio>
#include <string>

namespace platform {

void WriteConsole(std::u16string_view text)
{
    const std::string bytes = ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void WriteErrorLine(std::u16string_view text)
{
    std::string bytes = ToUtf8(text);
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform
