/*
 * Reads an INI value on POSIX by loading the whole file, up to kMaxIniFileBytes, and searching its
 * decoded text.
 */
#include "platform/IniFile.h"

#include "platform/FileSystem.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace platform {

std::u16string ReadIniString(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue, std::size_t bufferUnits)
{
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(iniPath, kMaxIniFileBytes);
    if (!bytes) {
        // A missing, unreadable or oversized file is searched as empty text, so the default comes
        // back.
        return FindIniValue(u"", section, key, defaultValue, bufferUnits);
    }
    return FindIniValue(DecodeIniText(*bytes), section, key, defaultValue, bufferUnits);
}

bool IniFileTooLarge(std::u16string_view iniPath)
{
    std::FILE* file = OpenRegularFile(iniPath);
    const std::optional<std::uint64_t> size = FileSize(file);
    if (file) {
        std::fclose(file);
    }
    // A file whose size is unknown, being missing or not regular, counts as not too large.
    return size && *size > kMaxIniFileBytes;
}

} // namespace platform
