// Paths and their UTF-8 text alike on both platforms: on Linux both are the
// bytes as they are; on Windows a narrow std::filesystem path would be in the
// ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathOfUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
