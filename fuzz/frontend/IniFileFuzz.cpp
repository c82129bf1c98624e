// The INI reader on arbitrary bytes: the program's INI file is user input.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = platform::DecodeIniText(std::span<const std::uint8_t>(data, size));
    for (const char16_t* key : {u"TempPath", u"skp", u"zvs", u"PartsName"}) {
        const std::u16string value = platform::FindIniValue(text, u"Trivane", key, u"", 512);
        if (value.size() > 511 || value.find(u'\0') != std::u16string::npos) {
            std::abort();
        }
    }
    return 0;
}
