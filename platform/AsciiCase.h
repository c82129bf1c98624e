// Case folding of the letters A-Z only: names, keys and extensions match
// whatever the case of their ASCII letters, and no other character changes,
// so the outcome never depends on the system's locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

template <typename Char>
constexpr Char AsciiLower(Char c)
{
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

namespace detail {

template <typename Char>
constexpr bool EqualsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace detail

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return detail::EqualsIgnoringAsciiCase(a, b);
}

constexpr bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    return detail::EqualsIgnoringAsciiCase(a, b);
}

} // namespace platform
