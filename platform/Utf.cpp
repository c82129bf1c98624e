/*
 * Encodes single code points as UTF-8 or UTF-16 and decodes them back, then builds both whole-text
 * conversions on the shared ConvertText loop. ReplaceInvalid supplies U+FFFD for whatever does not
 * start a valid sequence. The decoders leave pos where it was when they fail, so the replacement
 * step has to advance it itself, one unit or byte at a time.
 */
#include "platform/Utf.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// What is not a code point becomes U+FFFD, a unit or byte at a time.
constexpr auto ReplaceInvalid = [](auto, std::size_t& pos, auto& out) {
    // One U+FFFD per bad unit, so a truncated "E2 82" at the end of a text becomes two
    // replacements: E2 fails for lack of bytes, then 0x82 fails as a stray continuation.
    AppendCodePoint(out, kReplacement);
    ++pos;
    return true;
};

} // namespace

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes from U+10000 up; for example U+1F600 gives F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // For example U+1F600 minus 0x10000 is 0xF600, giving the pair D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

std::optional<char32_t> NextUtf16(std::u16string_view text, std::size_t& pos)
{
    const char32_t c = text[pos];
    // A high surrogate counts only when a low one follows it; the size check keeps text[pos + 1]
    // in range.
    if (c >= 0xD800 && c < 0xDC00 && pos + 1 < text.size() && text[pos + 1] >= 0xDC00 && text[pos + 1] < 0xE000) {
        const char32_t low = text[pos + 1];
        pos += 2;
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    // A lone low surrogate, or a high one at the end or not followed by a low one.
    if (c >= 0xD800 && c < 0xE000) {
        return std::nullopt;
    }
    ++pos;
    return c;
}

std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos)
{
    const auto b0 = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1; c = b0 & 0x1F; minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2; c = b0 & 0x0F; minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3; c = b0 & 0x07; minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Every continuation byte must lie inside the text: with pos 0, size 2 and extra 2, the
    // sequence is refused.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if ((b & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Catches overlong forms (C0 80 decodes to 0, below 0x80), encoded surrogates, and values past
    // U+10FFFF such as F4 90 80 80 or any F5-F7 lead.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return c;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    ConvertText(text, out, ReplaceInvalid);
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    ConvertText(text, out, ReplaceInvalid);
    return out;
}

std::size_t Utf16Length(const char16_t* text)
{
    if (!text) {
        return 0;
    }
    std::size_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

} // namespace platform
