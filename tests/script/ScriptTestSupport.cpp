/*
 * Produces the expected bytes and file access the script tests compare against. ByteBuilder
 * appends each field little-endian to one vector, and every method returns the builder, so a whole
 * expected file can be written as one chained expression and then passed on as Bytes. The file
 * helpers read and write whole binary files, ScopedWorkDir moves the working directory into a
 * scratch folder for one scope, and ChainText and Hex turn library state and byte vectors into
 * text for assertions and failure messages.
 */
#include "ScriptTestSupport.h"

#include "platform/Utf.h"
#include "script/ErrorChain.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace script_test {

ByteBuilder& ByteBuilder::Tag(std::string_view tag)
{
    return Chars(tag);
}

ByteBuilder& ByteBuilder::U8(std::uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

ByteBuilder& ByteBuilder::Chars(std::string_view chars)
{
    for (char c : chars) {
        m_bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return *this;
}

// Low byte first: 0x1234 is appended as 34 12.
ByteBuilder& ByteBuilder::U16(std::uint16_t v)
{
    m_bytes.push_back(static_cast<std::uint8_t>(v));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

// Four bytes, low first, so I32(-1) appends FF FF FF FF.
ByteBuilder& ByteBuilder::U32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return *this;
}

ByteBuilder& ByteBuilder::F32(float v)
{
    // The float's bit pattern is appended as a 32-bit value, so 1.0f becomes 00 00 80 3F.
    return U32(std::bit_cast<std::uint32_t>(v));
}

ByteBuilder& ByteBuilder::Floats(std::initializer_list<float> values)
{
    for (float v : values) {
        F32(v);
    }
    return *this;
}

// A 16-bit count of UTF-16 code units, then each unit low byte first: u"R" becomes 01 00 52 00.
ByteBuilder& ByteBuilder::Str(std::u16string_view text)
{
    U16(static_cast<std::uint16_t>(text.size()));
    for (char16_t c : text) {
        U16(static_cast<std::uint16_t>(c));
    }
    return *this;
}

ByteBuilder& ByteBuilder::Raw(std::initializer_list<std::uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuilder& ByteBuilder::Append(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuilder& ByteBuilder::DefaultTransform()
{
    return Floats({0, 0, 0, 0, 0, 0, 1, 1, 1});
}

Bytes WriteToBytes(ZVScriptObject& object)
{
    MemoryStream stream;
    object.Write(stream);
    return stream.Bytes();
}

// A null chain is returned as an empty string, so tests can compare with an empty string without a
// null check.
std::u16string ChainText()
{
    const char16_t* chain = GetErrorChain();
    return chain ? std::u16string(chain) : std::u16string();
}

// m_dir is declared first and is built before m_previous captures the current directory; the body
// then moves into the scratch folder.
ScopedWorkDir::ScopedWorkDir() : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(m_dir.Path());
}

ScopedWorkDir::~ScopedWorkDir()
{
    // Errors are ignored so the destructor cannot throw, and it runs before m_dir is destroyed, so
    // the folder is no longer the working directory when it is removed.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}

Bytes ReadFileBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    // An existing file is truncated before the bytes are written.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileText(const std::filesystem::path& path)
{
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string Utf8(std::u16string_view text)
{
    return platform::ToUtf8(text);
}

std::u16string Utf16(const std::filesystem::path& path)
{
    return platform::FromUtf8(path.string());
}

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char digits[4];
    for (std::uint8_t b : bytes) {
        // "%02X " is three characters plus the terminator, which fits digits[4]; bytes {0x0A,
        // 0xFF} give "0A FF ".
        std::snprintf(digits, sizeof digits, "%02X ", b);
        out += digits;
    }
    return out;
}

} // namespace script_test
