/*
 * Tells whether the user's interface language is Japanese.
 */
#include "platform/Language.h"

#include "platform/win/Windows.h"

namespace platform {

bool UserReadsJapanese()
{
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

} // namespace platform
