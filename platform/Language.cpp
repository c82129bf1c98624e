#include "platform/Language.h"

#include <cstdlib>

namespace platform {

bool IsJapaneseLocale(std::string_view localeName)
{
    // language[_territory][.codeset][@modifier]
    return localeName.substr(0, localeName.find_first_of("_.@")) == "ja";
}

// Windows: platform/win/Language.cpp.
#if !defined(_WIN32)

bool UserReadsJapanese()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return IsJapaneseLocale(value);
        }
    }
    return false;
}

#endif

} // namespace platform
