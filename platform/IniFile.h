// Reading one value of an INI file by the rules of the Windows profile reader,
// so that the same INI files work on both platforms:
// - section and key names match without regard to case (ASCII letters);
// - blanks around section names, key names and values are trimmed;
// - a value enclosed in a matching pair of quotes (" or ') loses them;
// - the first matching line of the file wins;
// - a line without "=" is a key with an empty value;
// - at most bufferUnits - 1 UTF-16 units of the value are taken;
// - the file is UTF-16 (little or big endian) with a byte-order mark, else
//   UTF-8 with or without its mark; bytes that are not UTF-8 are carried
//   as a path's are (NativePath.h), since most values name files.
// The Windows build reads files with GetPrivateProfileStringW itself, with
// that reader's own rules for the file's encoding (UTF-16 with its mark, else
// the system's code page) and for a bare file name (the Windows folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Larger INI files are treated as unreadable.
inline constexpr std::uint64_t kMaxIniFileBytes = 1u << 20;

// The bytes of an INI file as UTF-16 text.
std::u16string DecodeIniText(std::span<const std::uint8_t> bytes);

// The value of key in section of the INI text, or defaultValue when there is
// none; either way cut to bufferUnits - 1 units (never halving a surrogate
// pair) and at the first zero unit.
std::u16string FindIniValue(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                            std::u16string_view defaultValue, std::size_t bufferUnits);

// The same on a file; a file that cannot be read behaves like one without the key.
std::u16string ReadIniString(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue, std::size_t bufferUnits);

// Whether the file is a regular file above kMaxIniFileBytes, which
// ReadIniString reads as empty: the caller can say why its keys are missing.
bool IniFileTooLarge(std::u16string_view iniPath);

} // namespace platform
