/*
 * Takes the first non-empty of LC_ALL, LC_MESSAGES and LANG, in POSIX precedence.
 */
#include "platform/Language.h"

#include <cstdlib>

namespace platform {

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

} // namespace platform
