// Paths between the system's bytes and UTF-16: every byte string comes back
// unchanged, and a UTF-16 path that no bytes stand for is refused.
#include "ScratchFolder.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "platform/win/Windows.h"
#endif

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row: a label, the native bytes, and the UTF-16 path they must turn into and come back from.
struct RoundTrip {
    const char* what;
    std::string bytes;
    std::u16string path;
};

TEST(NativePath, EveryByteStringComesBackUnchanged)
{
#if defined(_WIN32)
    // Windows: the bytes are UTF-8, and a lone surrogate, which a file name
    // there may hold, keeps its own three bytes.
    const std::vector<RoundTrip> cases{
        {"ASCII", "out\\house.zvs", u"out\\house.zvs"},
        {"two-byte UTF-8", "caf\xC3\xA9.json", u"café.json"},
        {"three-byte UTF-8", "\xE5\xAE\xB6", u"家"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone high surrogate", "a\xED\xA0\x80" "b", u"a\xD800" u"b"},
        {"lone low surrogate", "\xED\xBF\xBF", u"\xDFFF"},
        {"pair the wrong way round", "\xED\xB8\x80\xED\xA0\xBD", u"\xDE00\xD83D"},
    };
#else
    // Valid UTF-8 decodes as usual. Each byte that is not part of a valid sequence becomes one low
    // surrogate, U+DC00 plus the byte, so 0x80 becomes U+DC80. Overlong forms, encoded surrogates
    // and values beyond U+10FFFF are carried byte by byte. A sequence cut short carries each of
    // its bytes, and a valid sequence after invalid bytes still decodes.
    const std::vector<RoundTrip> cases{
        {"ASCII", "out/house.zvs", u"out/house.zvs"},
        {"two-byte UTF-8", "caf\xC3\xA9.json", u"café.json"},
        {"three-byte UTF-8", "\xE5\xAE\xB6", u"家"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD"},
        {"lone 0x80", "\x80", u"\xDC80"},
        {"lone 0xFF", "tmp\xFF/", u"tmp\xDCFF/"},
        {"Latin-1 letter", "caf\xE9.json", u"caf\xDCE9.json"},
        {"continuation byte first", "\xA9x", u"\xDCA9x"},
        {"lead byte before ASCII", "\xC3(", u"\xDCC3("},
        {"two-byte form cut short", "a\xC3", u"a\xDCC3"},
        {"three-byte form cut short", "\xE2\x82", u"\xDCE2\xDC82"},
        {"four-byte form cut short", "\xF0\x9F\x98.", u"\xDCF0\xDC9F\xDC98."},
        {"overlong slash", "a\xC0\xAF" "b", u"a\xDCC0\xDCAF" u"b"},
        {"overlong three-byte slash", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"overlong NUL", "\xC0\x80", u"\xDCC0\xDC80"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"encoded low surrogate", "\xED\xBF\xBF", u"\xDCED\xDCBF\xDCBF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", u"\xDCF8\xDC88\xDC80\xDC80\xDC80"},
        {"valid after invalid", "\xE9\xC3\xA9", u"\xDCE9\u00E9"},
        {"invalid after valid", "\xC3\xA9\xE9", u"\u00E9\xDCE9"},
    };
#endif
    // Each row is checked in both directions, so a conversion that is right one way but loses
    // information the other way fails.
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(platform::FromNativePath(c.bytes), c.path) << c.what;
        EXPECT_EQ(platform::ToNativePath(c.path), c.bytes) << c.what;
    }
#if defined(_WIN32)
    // On Windows, a byte that is not UTF-8 becomes U+FFFD and cannot come back. The all-bytes
    // check below would fail there, so the Windows run stops here.
    EXPECT_EQ(platform::FromNativePath(std::string("caf\xE9")), u"caf\uFFFD");
    return;
#endif
    // Every byte value except zero, 255 bytes in one string. Zero is left out because a NUL inside
    // a path is refused (see the next test).
    std::string allBytes;
    for (int b = 1; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    EXPECT_EQ(platform::ToNativePath(platform::FromNativePath(allBytes)), allBytes);
}

TEST(NativePath, RefusesWhatNoFileNameStandsFor)
{
    // Empty and NUL-holding paths are refused everywhere. On Linux, so is any surrogate that
    // FromNativePath could not have produced: high surrogates, a low surrogate whose byte would be
    // ASCII or would not fit in a byte, and carried bytes that together form valid UTF-8, since
    // those bytes would decode back to a character instead.
    const std::vector<std::pair<const char*, std::u16string>> cases{
        {"empty", u""},
        {"NUL inside", std::u16string(u"a\0b", 3)},
#if !defined(_WIN32)
        {"lone high surrogate", u"a\xD800" u"b"},
        {"high surrogate at the end", u"a\xD83D"},
        {"pair the wrong way round", u"\xDE00\xD83D"},
        {"low surrogate that would be ASCII", u"\xDC2F"},
        {"low surrogate beyond the carried bytes", u"\xDD00"},
        {"carried bytes that read as UTF-8", u"caf\xDCC3\xDCA9"},
        {"carried lead byte before a carried continuation", u"\xDCE5\xDCAE\xDCB6"},
#endif
    };
    for (const auto& [what, path] : cases) {
        EXPECT_EQ(platform::ToNativePath(path), std::nullopt) << what;
#if defined(_WIN32)
        // ToWidePath refuses the same empty and NUL-holding paths.
        EXPECT_EQ(platform::ToWidePath(path), std::nullopt) << what;
#endif
    }
#if defined(_WIN32)
    // Windows takes any other name as its units are.
    for (const std::u16string path : {u"a\xD800" u"b", u"\xDC2F", u"caf\xDCC3\xDCA9", u"\U0001F600"}) {
        // Each unit is copied unchanged into the wide string, including lone surrogates and
        // carried bytes that Linux refuses.
        EXPECT_EQ(platform::ToWidePath(path), std::wstring(path.begin(), path.end()));
    }
#endif
}

// Short strings over the bytes and units where the rules meet: every byte
// string survives both ways, and a path is either refused or named by bytes
// that give back exactly that path, so two paths never share a file.
TEST(NativePath, MixedStringsKeepBothDirectionsExact)
{
    // Small alphabets of bytes and units, so that random strings of up to six often land on the
    // sequences where UTF-8 decoding and the carried-byte surrogates meet.
    const std::string byteSet{'a', '/', '\x7F', '\x80', '\xA9', '\xBF', '\xC0', '\xC3', '\xE2',
                              '\xED', '\xEF', '\xF0', '\xF4', '\xF8', '\xFF'};
    const std::u16string unitSet{u'a', u'/', u'\u00E9', u'\uFFFD', 0xD800, 0xDBFF, 0xDC00,
                                 0xDC7F, 0xDC80, 0xDCA9, 0xDCC3, 0xDCFF, 0xDD00, 0xDFFF};
    // The fixed seed makes all 20000 rounds the same on every run, so a failure repeats.
    std::mt19937 random(11);
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        // A length from 1 to 6; bytes and units get the same length but are drawn independently.
        const std::size_t length = 1 + random() % 6;
        std::string bytes;
        std::u16string units;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += byteSet[random() % byteSet.size()];
            units += unitSet[random() % unitSet.size()];
        }
#if !defined(_WIN32)
        // Only on Linux, because Windows replaces invalid bytes and would fail this.
        ASSERT_EQ(platform::ToNativePath(platform::FromNativePath(bytes)), bytes);
#endif
        // A path that does turn into bytes must turn back into exactly the same units. Otherwise
        // two different paths could name one file.
        if (const std::optional<std::string> named = platform::ToNativePath(units)) {
            ASSERT_EQ(platform::FromNativePath(*named), units);
        } else {
            ++refused;
        }
    }
#if defined(_WIN32)
    // Every unit string names a file there.
    EXPECT_EQ(refused, 0);
#else
    // Both outcomes were met.
    EXPECT_GT(refused, 0);
    // The two bounds make sure the random strings did not all fall on one side, which would leave
    // one branch untested.
    EXPECT_LT(refused, 20000);
#endif
}

TEST(NativePath, TextKeepsReplacingWhatIsNotUtf8)
{
    // Only paths carry bytes; messages and names stay well-formed text.
    EXPECT_EQ(platform::FromUtf8("caf\xE9"), u"caf\uFFFD");
    // Outside paths a carried-byte surrogate becomes U+FFFD, whose UTF-8 is these three bytes, not
    // the byte it carries.
    EXPECT_EQ(platform::ToUtf8(u"caf\xDCE9"), "caf\xEF\xBF\xBD");
    // A lone high surrogate is likewise written as U+FFFD.
    EXPECT_EQ(platform::ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

#if defined(_WIN32)

// Windows names files in UTF-16: every name, also one holding a lone
// surrogate, is made, read, renamed and removed under exactly its units.
void WriteReadRenameRemove(const std::vector<std::u16string>& names)
{
    test_support::ScratchFolder scratch;
    const std::u16string folder = platform::FromNativePath(scratch.Path().native()) + u"\\";
    // Lists the folder afresh on each call and turns each stored name back into UTF-16, so the
    // checks see the name the file system actually kept.
    const auto found = [&] {
        std::vector<std::u16string> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path())) {
            entries.push_back(platform::FromNativePath(entry.path().filename().native()));
        }
        return entries;
    };
    for (const std::u16string& name : names) {
        SCOPED_TRACE(platform::ToUtf8(name));
        const std::string written = "bytes of " + platform::ToUtf8(name);
        ASSERT_TRUE(platform::WriteWholeFile(folder + name, written.data(), written.size()));
        // Exactly one entry, with exactly these units, shows the name was not altered on the way
        // in.
        EXPECT_EQ(found(), std::vector<std::u16string>{name});
        EXPECT_TRUE(platform::FileExists(folder + name));
        const auto read = platform::ReadWholeFile(folder + name, 1000);
        ASSERT_TRUE(read);
        EXPECT_EQ(std::string(read->begin(), read->end()), written);

        // Renaming to the name plus "~" and then removing it leaves the folder empty, so each name
        // in the list starts from an empty folder.
        ASSERT_TRUE(platform::ReplaceFile(folder + name, folder + name + u"~"));
        EXPECT_EQ(found(), std::vector<std::u16string>{name + u"~"});
        ASSERT_TRUE(platform::RemoveFile(folder + name + u"~"));
        EXPECT_TRUE(fs::is_empty(scratch.Path()));
    }
}

TEST(WideNames, FilesAreWrittenReadAndReplacedUnderTheirOwnUnits)
{
    WriteReadRenameRemove({u"モデル.zvs", u"\U0001F600.bmp", u"Ελληνικά ü.skp"});
}

TEST(WideNames, LoneSurrogatesWhereTheFileSystemHoldsThem)
{
    test_support::ScratchFolder scratch;
    // The probe uses a raw CreateFileW call, not the platform layer, so that a file system which
    // refuses the name is told apart from a failure of the code under test.
    const std::wstring probe = scratch.Path().native() + L"\\a\xD800";
    const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "this file system cannot name a file by a lone surrogate (Wine keeps names as UTF-8)";
    }
    ::CloseHandle(file);
    ::DeleteFileW(probe.c_str());
    WriteReadRenameRemove({u"a\xD800" u"b", u"\xDFFF"});
}

// The folder from GetTempPathW, which takes it from TMP.
TEST(WideNames, TheTemporaryFolderKeepsItsUnits)
{
    test_support::ScratchFolder scratch;
    const std::wstring folder = scratch.Path().native() + L"\\一時フォルダ";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    // 32768 units is room for the longest value a Windows environment variable can hold.
    std::vector<wchar_t> saved(32768);
    // A length of zero means TMP was not set. TMP is then deleted afterwards rather than set to an
    // empty string.
    const DWORD length = ::GetEnvironmentVariableW(L"TMP", saved.data(), static_cast<DWORD>(saved.size()));
    ::SetEnvironmentVariableW(L"TMP", folder.c_str());
    const std::u16string temp = platform::TempFolder();
    ::SetEnvironmentVariableW(L"TMP", length ? saved.data() : nullptr);
    // TempFolder hands the folder back with a trailing backslash.
    EXPECT_EQ(temp, platform::FromNativePath(folder) + u"\\");
}

#else

// Files whose names are not UTF-8, made and looked at through the system's
// own byte names.
class NonUtf8Names : public ::testing::Test {
protected:
    // Joins the scratch folder and a raw byte name before converting the whole path. Bytes that
    // are not UTF-8 reach the code under test as carried surrogates, the way a listed name would.
    std::u16string PathOf(const std::string& name) const
    {
        return platform::FromNativePath(m_scratch.Path().string() + "/" + name);
    }

    // Reads names as raw bytes straight from the directory, bypassing the conversion under test.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_scratch.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    test_support::ScratchFolder m_scratch;
};

TEST_F(NonUtf8Names, FilesAreWrittenReadAndReplacedUnderTheirOwnBytes)
{
    // Each name holds bytes that are not valid UTF-8. Appending 0xFF for the rename keeps the new
    // name invalid too.
    for (const std::string name : {"o\xFE.zvs", "caf\xE9.json", "\xED\xA0\x80", "\xC0\xAF"}) {
        const std::string written = "bytes of " + name;
        ASSERT_TRUE(platform::WriteWholeFile(PathOf(name), written.data(), written.size())) << name;
        EXPECT_EQ(Names(), std::vector<std::string>{name});
        EXPECT_TRUE(platform::FileExists(PathOf(name))) << name;
        const auto read = platform::ReadWholeFile(PathOf(name), 1000);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(std::string(read->begin(), read->end()), written);

        ASSERT_TRUE(platform::ReplaceFile(PathOf(name), PathOf(name + "\xFF"))) << name;
        EXPECT_EQ(Names(), std::vector<std::string>{name + "\xFF"});
        ASSERT_TRUE(platform::RemoveFile(PathOf(name + "\xFF"))) << name;
        EXPECT_TRUE(fs::is_empty(m_scratch.Path()));
    }
}

TEST_F(NonUtf8Names, ARefusedPathOpensNothing)
{
    // Today's replacement character would have named this file.
    std::ofstream(m_scratch.Path() / "\xEF\xBF\xBD") << "another file";
    // The lone high surrogate stands for no bytes, so ToNativePath refuses the path. Each call
    // below must fail outright, not fall back to the file made above.
    const std::u16string lone = platform::FromNativePath(m_scratch.Path().string() + "/") + u"\xD800";
    EXPECT_FALSE(platform::FileExists(lone));
    EXPECT_EQ(platform::OpenFile(lone, "rb"), nullptr);
    EXPECT_FALSE(platform::WriteWholeFile(lone, "x", 1));
    EXPECT_FALSE(platform::RemoveFile(lone));
    EXPECT_EQ(Names(), std::vector<std::string>{"\xEF\xBF\xBD"});
}

TEST_F(NonUtf8Names, TheTemporaryFolderKeepsItsBytes)
{
    const std::string folder = m_scratch.Path().string() + "/tmp\xFF";
    // The getenv pointer is copied before setenv, which may replace the string it points to. A
    // variable that was unset is removed again afterwards, not left set.
    const char* const before = std::getenv("TMPDIR");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TMPDIR", folder.c_str(), 1);
    const std::u16string temp = platform::TempFolder();
    if (saved) {
        ::setenv("TMPDIR", saved->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // The 0xFF byte survives the round trip through TempFolder, which adds a trailing slash.
    EXPECT_EQ(platform::ToNativePath(temp), folder + "/");
}

#endif

} // namespace
