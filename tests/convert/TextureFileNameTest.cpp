/*
 * Checks two name helpers on UTF-16 strings: SanitizeFileName, which swaps each reserved character
 * for a fixed run of letters, and FileNamePart, which keeps only the text after the last
 * separator.
 */
#include "convert/TextureFileName.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureFileName, SanitiseReplacesTheNineReservedCharacters)
{
    EXPECT_EQ(k2x::SanitizeFileName(u"Wood:Oak/1"), u"WoodCOLOakSLA1");
    EXPECT_EQ(k2x::SanitizeFileName(u"\"*/:<>?\\|"), u"DQMASTSLACOLLSIRSIQESYENLIN");
    // Blanks, dots and non-ASCII letters are not reserved and pass through unchanged.
    EXPECT_EQ(k2x::SanitizeFileName(u" 木目 .. "), u" 木目 .. ");
    EXPECT_EQ(k2x::SanitizeFileName(u""), u"");
    // No length limit: a long name keeps every unit.
    const std::u16string longName(1000, u'a');
    EXPECT_EQ(k2x::SanitizeFileName(longName + u"|"), longName + u"LIN");
}

TEST(TextureFileName, FileNamePartAfterAnySeparator)
{
    EXPECT_EQ(k2x::FileNamePart(u"C:\\Tex\\wood.jpg"), u"wood.jpg");
    EXPECT_EQ(k2x::FileNamePart(u"/home/a/stone.png"), u"stone.png");
    // A drive colon also ends the folder part, so "C:wood.jpg" gives "wood.jpg".
    EXPECT_EQ(k2x::FileNamePart(u"C:wood.jpg"), u"wood.jpg");
    EXPECT_EQ(k2x::FileNamePart(u"wood.jpg"), u"wood.jpg");
    // A path ending in a separator has an empty name part.
    EXPECT_EQ(k2x::FileNamePart(u"dir/"), u"");
    EXPECT_EQ(k2x::FileNamePart(u""), u"");
}

} // namespace
