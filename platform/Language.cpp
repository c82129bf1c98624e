/*
 * Compares the locale's language part, which ends at the first "_", "." or "@", with "ja".
 */
#include "platform/Language.h"

namespace platform {

bool IsJapaneseLocale(std::string_view localeName)
{
    // language[_territory][.codeset][@modifier]
    return localeName.substr(0, localeName.find_first_of("_.@")) == "ja";
}

} // namespace platform
