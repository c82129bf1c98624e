/*
 * Stores the message in UTF-16 and converts it to UTF-8 once, for what().
 */
#include "script/ZVScriptError.h"

#include "platform/Utf.h"

ZVScriptError::ZVScriptError(std::u16string_view message)
    : m_message(message), m_utf8(platform::ToUtf8(message))
{
}
