// Helpers for the script library's tests: expected bytes spelled out field by
// field, records written to memory, and a private working directory for the
// tests that touch "ScriptErr.log" and "ACCESS.C".
#pragma once

#include "ScratchFolder.h"

#include "script/MemoryStream.h"
#include "script/ZVScriptObject.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace script_test {

using Bytes = std::vector<std::uint8_t>;

// Builds expected bytes in the file's encodings.
// The line end of a file written in text mode ("ScriptErr.log"): the C
// runtime of Windows writes CR LF.
#if defined(_WIN32)
inline constexpr char kTextLineEnd[] = "\r\n";
#else
inline constexpr char kTextLineEnd[] = "\n";
#endif

class ByteBuilder {
public:
    ByteBuilder& Tag(std::string_view tag);
    ByteBuilder& U8(std::uint8_t v);
    ByteBuilder& Chars(std::string_view chars);
    ByteBuilder& U16(std::uint16_t v);
    ByteBuilder& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    ByteBuilder& U32(std::uint32_t v);
    ByteBuilder& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    ByteBuilder& F32(float v);
    ByteBuilder& Floats(std::initializer_list<float> values);
    ByteBuilder& Str(std::u16string_view text);
    ByteBuilder& Raw(std::initializer_list<std::uint8_t> bytes);
    ByteBuilder& Append(const Bytes& bytes);
    // The nine floats of a default transform: 0,0,0, 0,0,0, 1,1,1.
    ByteBuilder& DefaultTransform();

    const Bytes& Get() const { return m_bytes; }
    operator const Bytes&() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The object's record as written to a memory stream.
Bytes WriteToBytes(ZVScriptObject& object);

std::u16string ChainText();

// Makes a temporary folder the working directory for the scope.
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    const std::filesystem::path& Path() const { return m_dir.Path(); }

private:
    test_support::ScratchFolder m_dir;
    std::filesystem::path m_previous;
};

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);
std::string ReadFileText(const std::filesystem::path& path);
std::string Utf8(std::u16string_view text);
std::u16string Utf16(const std::filesystem::path& path);

// Prints bytes as hex in failure messages.
std::string Hex(const Bytes& bytes);

} // namespace script_test
