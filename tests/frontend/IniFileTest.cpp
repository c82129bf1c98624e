/*
 * Tests the platform INI reader in three layers. FindIniValue gets in-memory UTF-16 text and is
 * checked against a table of cases, a buffer-size limit and surrogate pairs. DecodeIniText gets
 * raw bytes, built by two helpers as UTF-16 in either byte order or as UTF-8 with or without a
 * byte order mark. ReadIniString reads real files from a scratch folder, and the tests show it
 * returns the given default for a missing file, a folder, an empty path, an oversized file or a
 * pipe nobody writes to.
 */
#include "PathText.h"
#include "ScratchFolder.h"
#include "platform/IniFile.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#else
#include <sys/stat.h>
#endif

namespace {

using namespace std::literals;

// One FindIniValue case: the text to search, the section and key asked for, and the expected
// result. Cases where the key must not be found expect "<default>", the default string the test
// passes in.
struct IniCase {
    const char* what;
    std::u16string_view text;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
};

const IniCase kIniCases[] = {
    {"plain", u"[Trivane]\nskp=a.skp\n"sv, u"Trivane", u"skp", u"a.skp"},
    {"section and key in any case", u"[TRIVANE]\nSKP=a.skp\n"sv, u"trivane", u"Skp", u"a.skp"},
    {"blanks around names and value", u"  [ Trivane ]  \n\t skp \t=  a b.skp \t\n"sv, u"Trivane", u"skp", u"a b.skp"},
    {"double quotes removed", u"[Trivane]\nzvs = \" spaced out.zvs \"\n"sv, u"Trivane", u"zvs", u" spaced out.zvs "},
    {"single quotes removed", u"[Trivane]\nzvs='x.zvs'\n"sv, u"Trivane", u"zvs", u"x.zvs"},
    {"unmatched quotes kept", u"[Trivane]\nzvs=\"x.zvs'\n"sv, u"Trivane", u"zvs", u"\"x.zvs'"},
    {"one quote alone kept", u"[Trivane]\nzvs=\"\n"sv, u"Trivane", u"zvs", u"\""},
    {"equals sign inside the value", u"[Trivane]\nPartsName=a=b\n"sv, u"Trivane", u"PartsName", u"a=b"},
    {"first key wins", u"[Trivane]\nskp=first\nskp=second\n"sv, u"Trivane", u"skp", u"first"},
    {"first section wins", u"[Trivane]\nskp=first\n[Trivane]\nskp=second\n"sv, u"Trivane", u"skp", u"first"},
    {"key of a repeated section", u"[Trivane]\nzvs=z\n[Other]\nskp=o\n[trivane]\nskp=later\n"sv, u"Trivane", u"skp",
     u"later"},
    {"key of another section", u"[Other]\nskp=o\n[Trivane]\nzvs=z\n"sv, u"Trivane", u"skp", u"<default>"},
    {"key before any section", u"skp=o\n[Trivane]\n"sv, u"Trivane", u"skp", u"<default>"},
    {"key name must match whole", u"[Trivane]\nskpx=o\nsk=p\n"sv, u"Trivane", u"skp", u"<default>"},
    {"line without equals is an empty key", u"[Trivane]\nskp\nskp=later\n"sv, u"Trivane", u"skp", u""},
    {"empty value", u"[Trivane]\nskp=\n"sv, u"Trivane", u"skp", u""},
    {"CR LF and CR line ends", u"[Trivane]\r\nzvs=z\rskp=s\r\n"sv, u"Trivane", u"skp", u"s"},
    {"no line end at the end", u"[Trivane]\nskp=s"sv, u"Trivane", u"skp", u"s"},
    {"unclosed bracket is no section", u"[Trivane]\n[Other\nskp=s\n"sv, u"Trivane", u"skp", u"s"},
    {"value cut at a zero unit", u"[Trivane]\nskp=ab\0cd\n"sv, u"Trivane", u"skp", u"ab"},
    {"non-ASCII value", u"[Trivane]\nPartsName=部品\n"sv, u"Trivane", u"PartsName", u"部品"},
    {"empty text", u""sv, u"Trivane", u"skp", u"<default>"},
};

TEST(IniFile, FindsValuesByTheProfileReaderRules)
{
    for (const IniCase& c : kIniCases) {
        // A buffer of 512 units lets a value keep at most 511 units, so every value in the table
        // fits whole.
        EXPECT_EQ(platform::FindIniValue(c.text, c.section, c.key, u"<default>", 512), c.expected) << c.what;
    }
}

TEST(IniFile, TakesAtMostOneUnitLessThanTheBuffer)
{
    // The 600-unit value comes back cut to its first 511 units.
    const std::u16string value(600, u'x');
    const std::u16string text = u"[Trivane]\nskp=" + value + u"\n";
    EXPECT_EQ(platform::FindIniValue(text, u"Trivane", u"skp", u"", 512), value.substr(0, 511));
    // "[Trivane]\nskp=" is 14 units, so this text ends exactly after 511 value units with no line
    // end, and all 511 are still kept.
    EXPECT_EQ(platform::FindIniValue(text.substr(0, 14 + 511), u"Trivane", u"skp", u"", 512).size(), 511u);
    // A buffer of 1 leaves room for no unit at all, and neither does 0.
    EXPECT_EQ(platform::FindIniValue(text, u"Trivane", u"skp", u"", 1), u"");
    EXPECT_EQ(platform::FindIniValue(text, u"Trivane", u"skp", u"", 0), u"");
    // The default obeys the same limit: with a buffer of 4, "default" is cut to its first 3 units,
    // "def".
    EXPECT_EQ(platform::FindIniValue(u"", u"Trivane", u"skp", u"default", 4), u"def");
}

TEST(IniFile, NeverKeepsHalfASurrogatePair)
{
    // 510 units, then a pair that would straddle the 511-unit limit.
    const std::u16string text = u"[Trivane]\nskp=" + std::u16string(510, u'x') + u"\U0001F600";
    // The pair would need units 511 and 512, but only 511 fit, so both halves are dropped and the
    // 510 x's remain.
    const std::u16string value = platform::FindIniValue(text, u"Trivane", u"skp", u"", 512);
    EXPECT_EQ(value, std::u16string(510, u'x'));
    // With 509 x's the pair ends exactly at unit 511 and is kept, giving 511 units.
    const std::u16string fits = u"[Trivane]\nskp=" + std::u16string(509, u'x') + u"\U0001F600";
    EXPECT_EQ(platform::FindIniValue(fits, u"Trivane", u"skp", u"", 512).size(), 511u);
}

// Writes the byte order mark for the chosen order, then each unit as two bytes. For example, 'A'
// (0x0041) becomes 41 00 in little-endian and 00 41 in big-endian.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    std::vector<std::uint8_t> bytes = bigEndian ? std::vector<std::uint8_t>{0xFE, 0xFF}
                                                : std::vector<std::uint8_t>{0xFF, 0xFE};
    for (char16_t c : text) {
        const auto hi = static_cast<std::uint8_t>(c >> 8);
        const auto lo = static_cast<std::uint8_t>(c & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

// Writes an optional EF BB BF mark followed by the text's UTF-8 bytes.
std::vector<std::uint8_t> Utf8Bytes(std::u16string_view text, bool mark)
{
    std::vector<std::uint8_t> bytes;
    if (mark) {
        bytes = {0xEF, 0xBB, 0xBF};
    }
    const std::string utf8 = platform::ToUtf8(text);
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    return bytes;
}

TEST(IniFile, DecodesUtf8AndUtf16WithByteOrderMark)
{
    const std::u16string text = u"[Trivane]\nPartsName=部品\U0001F600\n";
    // The same text encoded four ways must decode back to identical units, including the non-BMP
    // emoji. Bytes without a mark are read as UTF-8.
    EXPECT_EQ(platform::DecodeIniText(Utf16Bytes(text, false)), text);
    EXPECT_EQ(platform::DecodeIniText(Utf16Bytes(text, true)), text);
    EXPECT_EQ(platform::DecodeIniText(Utf8Bytes(text, true)), text);
    EXPECT_EQ(platform::DecodeIniText(Utf8Bytes(text, false)), text);
    // A dangling last byte of UTF-16 is dropped, not read past.
    std::vector<std::uint8_t> odd = Utf16Bytes(u"ab", false);
    // The extra 0x41 makes the byte count odd, leaving half a unit at the end.
    odd.push_back(0x41);
    EXPECT_EQ(platform::DecodeIniText(odd), u"ab");
    EXPECT_EQ(platform::DecodeIniText({}), u"");
}

TEST(IniFile, ReadsFilesAndTreatsUnreadableOnesAsEmpty)
{
    test_support::ScratchFolder scratch;
    const std::filesystem::path path = scratch.Path() / "job.ini";
    const std::vector<std::uint8_t> bytes = Utf16Bytes(u"[Trivane]\r\nskp=モデル.skp\r\n", false);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // ReadIniString takes a UTF-16 path, so the file system path is converted through UTF-8.
    const std::u16string iniPath = platform::FromUtf8(Utf8Of(path));
    EXPECT_EQ(platform::ReadIniString(iniPath, u"Trivane", u"skp", u"", 512), u"モデル.skp");
    // A missing file, a folder and an empty path each yield the given default.
    EXPECT_EQ(platform::ReadIniString(iniPath + u"-missing", u"Trivane", u"skp", u"none", 512), u"none");
    EXPECT_EQ(platform::ReadIniString(platform::FromUtf8(scratch.Path().string()), u"Trivane", u"skp", u"none", 512),
              u"none");
    EXPECT_EQ(platform::ReadIniString(u"", u"Trivane", u"skp", u"none", 512), u"none");

    // A file of exactly the largest size is read; one byte more is not.
    const std::string head = "[Trivane]\nskp=s\n";
    // The ';' filler brings the file to exactly kMaxIniFileBytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << head << std::string(platform::kMaxIniFileBytes - head.size(), ';');
    EXPECT_EQ(platform::ReadIniString(iniPath, u"Trivane", u"skp", u"too large", 512), u"s");
    // One appended byte pushes the file over the limit, so the whole file is ignored and the
    // default comes back.
    std::ofstream(path, std::ios::binary | std::ios::app) << ';';
    EXPECT_EQ(platform::ReadIniString(iniPath, u"Trivane", u"skp", u"too large", 512), u"too large");

#if !defined(_WIN32)
    // A pipe would block a plain open until a writer came.
    const std::filesystem::path pipe = scratch.Path() / "pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The FIFO has no writer; the reader must answer with the default rather than wait.
    EXPECT_EQ(platform::ReadIniString(platform::FromUtf8(pipe.string()), u"Trivane", u"skp", u"none", 512), u"none");
#else
    // So would a named pipe that no one writes into.
    const std::wstring pipe = L"\\\\.\\pipe\\trivane-ini-test-" + std::to_wstring(::GetCurrentProcessId());
    // An outbound-only server end that never writes stands in for a writer that never comes.
    const HANDLE server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                             PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // The pipe name is all ASCII, so copying each wide character into a char16_t keeps it intact.
    EXPECT_EQ(platform::ReadIniString(std::u16string(pipe.begin(), pipe.end()), u"Trivane", u"skp", u"none", 512),
              u"none");
    ::CloseHandle(server);
#endif
}

} // namespace
