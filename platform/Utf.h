// UTF-16 <-> UTF-8 conversion. Portable code holds UTF-16 as char16_t.
// Unpaired surrogates and invalid UTF-8 become U+FFFD; nothing throws.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Length of a zero-terminated UTF-16 text; 0 for null.
std::size_t Utf16Length(const char16_t* text);

} // namespace platform
