// Paths between the system's bytes and UTF-16: every byte string comes back
// unchanged, and a UTF-16 path that no bytes stand for is refused.
#include "ScratchFolder.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RoundTrip {
    const char* what;
    std::string bytes;
    std::u16string path;
};

TEST(NativePath, EveryByteStringComesBackUnchanged)
{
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
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(platform::FromNativePath(c.bytes), c.path) << c.what;
        EXPECT_EQ(platform::ToNativePath(c.path), c.bytes) << c.what;
    }
    std::string allBytes;
    for (int b = 1; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    EXPECT_EQ(platform::ToNativePath(platform::FromNativePath(allBytes)), allBytes);
}

TEST(NativePath, RefusesWhatNoFileNameStandsFor)
{
    const std::vector<std::pair<const char*, std::u16string>> cases{
        {"empty", u""},
        {"NUL inside", std::u16string(u"a\0b", 3)},
        {"lone high surrogate", u"a\xD800" u"b"},
        {"high surrogate at the end", u"a\xD83D"},
        {"pair the wrong way round", u"\xDE00\xD83D"},
        {"low surrogate that would be ASCII", u"\xDC2F"},
        {"low surrogate beyond the carried bytes", u"\xDD00"},
        {"carried bytes that read as UTF-8", u"caf\xDCC3\xDCA9"},
        {"carried lead byte before a carried continuation", u"\xDCE5\xDCAE\xDCB6"},
    };
    for (const auto& [what, path] : cases) {
        EXPECT_EQ(platform::ToNativePath(path), std::nullopt) << what;
    }
}

// Short strings over the bytes and units where the rules meet: every byte
// string survives both ways, and a path is either refused or named by bytes
// that give back exactly that path, so two paths never share a file.
TEST(NativePath, MixedStringsKeepBothDirectionsExact)
{
    const std::string byteSet{'a', '/', '\x7F', '\x80', '\xA9', '\xBF', '\xC0', '\xC3', '\xE2',
                              '\xED', '\xEF', '\xF0', '\xF4', '\xF8', '\xFF'};
    const std::u16string unitSet{u'a', u'/', u'\u00E9', u'\uFFFD', 0xD800, 0xDBFF, 0xDC00,
                                 0xDC7F, 0xDC80, 0xDCA9, 0xDCC3, 0xDCFF, 0xDD00, 0xDFFF};
    std::mt19937 random(11);
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = 1 + random() % 6;
        std::string bytes;
        std::u16string units;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += byteSet[random() % byteSet.size()];
            units += unitSet[random() % unitSet.size()];
        }
        ASSERT_EQ(platform::ToNativePath(platform::FromNativePath(bytes)), bytes);
        if (const std::optional<std::string> named = platform::ToNativePath(units)) {
            ASSERT_EQ(platform::FromNativePath(*named), units);
        } else {
            ++refused;
        }
    }
    // Both outcomes were met.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 20000);
}

TEST(NativePath, TextKeepsReplacingWhatIsNotUtf8)
{
    // Only paths carry bytes; messages and names stay well-formed text.
    EXPECT_EQ(platform::FromUtf8("caf\xE9"), u"caf\uFFFD");
    EXPECT_EQ(platform::ToUtf8(u"caf\xDCE9"), "caf\xEF\xBF\xBD");
    EXPECT_EQ(platform::ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

// Files whose names are not UTF-8, made and looked at through the system's
// own byte names.
class NonUtf8Names : public ::testing::Test {
protected:
    std::u16string PathOf(const std::string& name) const
    {
        return platform::FromNativePath(m_scratch.Path().string() + "/" + name);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_scratch.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    ScratchFolder m_scratch;
};

TEST_F(NonUtf8Names, FilesAreWrittenReadAndReplacedUnderTheirOwnBytes)
{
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
    const char* const before = std::getenv("TMPDIR");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TMPDIR", folder.c_str(), 1);
    const std::u16string temp = platform::TempFolder();
    if (saved) {
        ::setenv("TMPDIR", saved->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(platform::ToNativePath(temp), folder + "/");
}

} // namespace
