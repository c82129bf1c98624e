/*
 * Decodes INI bytes to UTF-16 and looks up one value in that text by the Windows profile reader's
 * rules. DecodeIniText picks the encoding from a byte-order mark. FindIniValue scans the lines
 * with FindRawValue, which tracks whether the current section matches, and then cuts the value or
 * the default with Limited.
 */
#include "platform/IniFile.h"

#include "platform/AsciiCase.h"
#include "platform/NativePath.h"

#include <optional>

namespace platform {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::u16string_view Unquote(std::u16string_view value)
{
    // Only a like pair around the value is removed: 'abc' gives abc, while a value that opens with
    // one quote sign and closes with the other keeps both.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::u16string Limited(std::u16string_view value, std::size_t bufferUnits)
{
    // The value ends at its first zero unit, as a C string would; a buffer of zero units gets
    // nothing at all.
    value = value.substr(0, value.find(u'\0'));
    if (bufferUnits == 0) {
        return {};
    }
    // One unit is left for the caller's terminator. With bufferUnits 4 and "abcdef", "abc" is
    // kept; were the third unit a high surrogate, only "ab" would be.
    if (value.size() > bufferUnits - 1) {
        std::size_t size = bufferUnits - 1;
        // A high surrogate whose partner was cut off would decode as garbage.
        if (size > 0 && value[size - 1] >= 0xD800 && value[size - 1] < 0xDC00) {
            --size;
        }
        value = value.substr(0, size);
    }
    return std::u16string(value);
}

std::optional<std::u16string_view> FindRawValue(std::u16string_view text, std::u16string_view section,
                                                std::u16string_view key)
{
    const std::u16string_view wantedSection = Trim(section);
    const std::u16string_view wantedKey = Trim(key);
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Either \r or \n ends a line, so \r\n yields an empty line between them, which the empty
        // check below skips.
        std::size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        const std::u16string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // A header turns inSection on when its name matches and off otherwise; the last "]" closes
        // it, and a "[" line without one leaves the section as it was.
        if (!line.empty() && line.front() == u'[') {
            const std::size_t close = line.rfind(u']');
            if (close != std::u16string_view::npos) {
                inSection = EqualsIgnoringAsciiCase(Trim(line.substr(1, close - 1)), wantedSection);
            }
            continue;
        }
        if (!inSection || line.empty()) {
            continue;
        }
        const std::size_t equals = line.find(u'=');
        const std::u16string_view name = Trim(line.substr(0, equals));
        // The first matching line returns. A later section with the same name is searched too, but
        // only when no earlier line matched.
        if (EqualsIgnoringAsciiCase(name, wantedKey)) {
            // With no "=", the whole line was the name, so a bare key answers an empty value
            // rather than the default.
            if (equals == std::u16string_view::npos) {
                return std::u16string_view{};
            }
            return Unquote(Trim(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // A trailing odd byte has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned hi = bigEndian ? bytes[i] : bytes[i + 1];
        const unsigned lo = bigEndian ? bytes[i + 1] : bytes[i];
        text += static_cast<char16_t>((hi << 8) | lo);
    }
    return text;
}

} // namespace

std::u16string DecodeIniText(std::span<const std::uint8_t> bytes)
{
    // A UTF-16 mark decides the byte order and is not part of the text. Without one, a UTF-8 mark
    // is skipped and the rest is read as UTF-8.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        return DecodeUtf16(bytes.subspan(2), false);
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        return DecodeUtf16(bytes.subspan(2), true);
    }
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes = bytes.subspan(3);
    }
    // The values are mostly paths: bytes that are not UTF-8 are carried as a
    // path's are.
    return FromNativePath(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::u16string FindIniValue(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                            std::u16string_view defaultValue, std::size_t bufferUnits)
{
    const std::optional<std::u16string_view> value = FindRawValue(text, section, key);
    // The default is cut by the same rules as a found value.
    return Limited(value ? *value : defaultValue, bufferUnits);
}

} // namespace platform
