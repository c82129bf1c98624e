// UTF-16 <-> UTF-8 conversion. Portable code holds UTF-16 as char16_t.
// Unpaired surrogates and invalid UTF-8 become U+FFFD; nothing throws.
// Paths convert through NativePath.h instead, which loses nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Length of a zero-terminated UTF-16 text; 0 for null.
std::size_t Utf16Length(const char16_t* text);

// The steps both conversions and the path conversions share.
// The code point of the valid UTF-8 sequence at text[pos], moving pos past
// it; nothing, pos unchanged, where the bytes are not one (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos);
// The code point at text[pos], a surrogate pair taken whole, moving pos past
// it; nothing, pos unchanged, for an unpaired surrogate.
std::optional<char32_t> NextUtf16(std::u16string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t c);
void AppendUtf16(std::u16string& out, char32_t c);

// Both directions by one name, for the loop below.
inline std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos)
{
    return NextUtf8(text, pos);
}
inline std::optional<char32_t> NextCodePoint(std::u16string_view text, std::size_t& pos)
{
    return NextUtf16(text, pos);
}
inline void AppendCodePoint(std::string& out, char32_t c)
{
    AppendUtf8(out, c);
}
inline void AppendCodePoint(std::u16string& out, char32_t c)
{
    AppendUtf16(out, c);
}

// The loop every conversion shares, UTF-8 to UTF-16 or back: each valid code
// point converts, and `other(text, pos, out)` deals with what is not one at
// text[pos], appending what stands for it and moving pos past it, or
// answering false to refuse the whole text (ConvertText then answers false).
template <typename Text, typename Out, typename Other>
bool ConvertText(Text text, Out& out, Other other)
{
    out.reserve(out.size() + text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (const std::optional<char32_t> c = NextCodePoint(text, pos)) {
            AppendCodePoint(out, *c);
        } else if (!other(text, pos, out)) {
            return false;
        }
    }
    return true;
}

} // namespace platform
