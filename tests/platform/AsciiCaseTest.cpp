// Names, keys and extensions compared with only A-Z folded: the neighbours of
// the letters and letters beyond ASCII keep their case.
#include "platform/AsciiCase.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AsciiCase, FoldsOnlyTheAsciiLetters)
{
    struct Case {
        std::u16string a;
        std::u16string b;
        bool same;
    };
    const std::vector<Case> cases{
        {u"Layer0", u"layer0", true},
        {u".PnG", u".png", true},
        {u"AZaz", u"azAZ", true},
        {u"", u"", true},
        {u"ini", u"in", false},
        // The letters' neighbours, each a case bit apart from its partner.
        {u"@", u"`", false},
        {u"[", u"{", false},
        {u"\u00C9t\u00C9", u"\u00E9t\u00E9", false},  // É is not folded
        {u"\u0130", u"i", false},
        {u"K", u"\u212A", false},  // the Kelvin sign
    };
    for (const Case& c : cases) {
        const std::string shown = platform::ToUtf8(c.a) + " / " + platform::ToUtf8(c.b);
        EXPECT_EQ(platform::EqualsIgnoringAsciiCase(c.a, c.b), c.same) << shown;
        EXPECT_EQ(platform::EqualsIgnoringAsciiCase(c.b, c.a), c.same) << shown;
    }
    // Narrow text: the bytes of UTF-8 letters are left alone too.
    EXPECT_TRUE(platform::EqualsIgnoringAsciiCase(".SKP", ".skp"));
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
}

} // namespace
