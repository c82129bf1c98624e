// A stand-in converter library for the program's tests. Each call appends its
// arguments to the file named by TRIVANE_STUB_RECORD and returns the number in
// TRIVANE_STUB_RESULT (0 when unset).
#include "platform/Export.h"
#include "platform/Utf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Text(const char16_t* text)
{
    return text ? platform::ToUtf8(std::u16string_view(text)) : std::string("<null>");
}

} // namespace

TRIVCONV_EXPORT std::int32_t K2X_Convert(const char16_t* skpPath, const char16_t* tempPath, const char16_t* zvsPath,
                                         const char16_t* partsName)
{
    if (const char* recordPath = std::getenv("TRIVANE_STUB_RECORD")) {
        if (std::FILE* record = std::fopen(recordPath, "ab")) {
            const std::string lines = "call\nskp=" + Text(skpPath) + "\ntemp=" + Text(tempPath) + "\nzvs=" +
                                      Text(zvsPath) + "\nparts=" + Text(partsName) + "\n";
            std::fwrite(lines.data(), 1, lines.size(), record);
            std::fclose(record);
        }
    }
    const char* result = std::getenv("TRIVANE_STUB_RESULT");
    return result ? static_cast<std::int32_t>(std::strtol(result, nullptr, 10)) : 0;
}
