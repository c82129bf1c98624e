// INI files read by the Windows profile reader (the Linux reader's rules are
// tested with the program's INI handling).
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "ScratchFolder.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <string>

namespace {

void WriteUtf16(const std::u16string& path, std::u16string_view text)
{
    std::u16string bytes = u"\uFEFF";
    bytes += text;
    ASSERT_TRUE(platform::WriteWholeFile(path, bytes.data(), bytes.size() * sizeof(char16_t)));
}

TEST(WindowsIniFile, ReadsAJapaneseFileByItsFullPath)
{
    test_support::ScratchFolder scratch;
    const std::u16string ini = platform::FromNativePath(scratch.Path().native()) + u"\\設定.ini";
    WriteUtf16(ini, u"[Trivane]\r\nskp = C:\\モデル\\家.skp\r\nzvs=\"out.zvs\"\r\nPartsName=\r\n");
    EXPECT_EQ(platform::ReadIniString(ini, u"Trivane", u"skp", u"", 512), u"C:\\モデル\\家.skp");
    EXPECT_EQ(platform::ReadIniString(ini, u"trivane", u"ZVS", u"", 512), u"out.zvs");
    EXPECT_EQ(platform::ReadIniString(ini, u"Trivane", u"PartsName", u"none", 512), u"");
    EXPECT_EQ(platform::ReadIniString(ini, u"Trivane", u"TempPath", u"none", 512), u"none");
    EXPECT_EQ(platform::ReadIniString(ini, u"Trivane", u"skp", u"", 5), u"C:\\モ");
}

// A bare name is the reader's to look up (in the Windows folder), never the
// current folder's; what is not a file of sane size is never read.
TEST(WindowsIniFile, ReadsNothingButARegularFileWhereTheReaderLooks)
{
    test_support::ScratchFolder scratch;
    const std::u16string folder = platform::FromNativePath(scratch.Path().native());
    const std::u16string bare = u"trivane-test-未使用.ini";
    WriteUtf16(folder + u"\\" + bare, u"[Trivane]\r\nskp=here.skp\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    EXPECT_EQ(platform::ReadIniString(bare, u"Trivane", u"skp", u"none", 512), u"none");
    EXPECT_EQ(platform::ReadIniString(u".\\" + bare, u"Trivane", u"skp", u"none", 512), u"here.skp");
    std::filesystem::current_path(before);

    EXPECT_EQ(platform::ReadIniString(u"CON", u"Trivane", u"skp", u"none", 512), u"none");
    EXPECT_EQ(platform::ReadIniString(folder, u"Trivane", u"skp", u"none", 512), u"none");
    EXPECT_EQ(platform::ReadIniString(folder + u"\\missing.ini", u"Trivane", u"skp", u"none", 512), u"none");
    std::u16string large = u"[Trivane]\r\nskp=big.skp\r\n;";
    large.append(platform::kMaxIniFileBytes / 2, u'x');
    WriteUtf16(folder + u"\\large.ini", large);
    EXPECT_EQ(platform::ReadIniString(folder + u"\\large.ini", u"Trivane", u"skp", u"none", 512), u"none");
}

} // namespace
#endif
