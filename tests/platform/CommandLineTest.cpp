// The program's parameters from a raw command line, as Windows hands it over.
#include "platform/CommandLine.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each pair is a raw line and the text expected after the program name. Blanks and tabs after the
// name are dropped, a quoted name may be followed directly by the next quote, and an empty line or
// one that ends inside the quoted name gives empty text.
TEST(CommandLine, TextAfterTheProgramName)
{
    const std::vector<std::pair<std::u16string, std::u16string>> cases{
        {u"trivane.exe a b", u"a b"},
        {u"trivane.exe", u""},
        {u"trivane.exe   \t ", u""},
        {u"\"C:\\Program Files\\trivane.exe\" \"a.skp\"", u"\"a.skp\""},
        {u"\"C:\\Program Files\\trivane.exe\"\"a.skp\"", u"\"a.skp\""},
        {u"C:\\tools\\trivane.exe\t\"a.skp\" x", u"\"a.skp\" x"},
        {u"\"unclosed name", u""},
        {u"", u""},
    };
    for (const auto& [line, text] : cases) {
        EXPECT_EQ(platform::TextAfterProgramName(line), text) << platform::ToUtf8(line);
    }
}

#if defined(_WIN32)

// One argument is unquoted by the platform's rules; with more, the text
// after the program name is split at double quotes.
TEST(CommandLine, ParametersOfARawCommandLine)
{
    struct Case {
        std::u16string line;
        std::vector<std::u16string> parameters;
    };
    // A doubled backslash before a closing quote leaves one backslash. An empty quoted argument is
    // dropped. Among several quoted arguments, a backslash before a quote stays in its parameter.
    // Unquoted text with spaces stays one parameter.
    const std::vector<Case> cases{
        {u"trivane.exe", {}},
        {u"\"C:\\a b\\trivane.exe\"   ", {}},
        {u"trivane.exe \"C:\\my models\\a.skp\"", {u"C:\\my models\\a.skp"}},
        {u"trivane.exe C:\\models\\家.ini", {u"C:\\models\\家.ini"}},
        {u"trivane.exe \"C:\\out\\\\\"", {u"C:\\out\\"}},
        {u"trivane.exe \"a.skp\" \"\" \"b.zvs\"", {u"a.skp", u"b.zvs"}},
        {u"trivane.exe \"a.skp\" \"C:\\tmp\\\" \"b.zvs\" \"P\"", {u"a.skp", u"C:\\tmp\\", u"b.zvs", u"P"}},
        {u"trivane.exe a.skp C:\\tmp b.zvs P", {u"a.skp C:\\tmp b.zvs P"}},
        {u"trivane.exe \"a\" \"b\" \"c\" \"d\" \"e\"", {u"a", u"b", u"c", u"d", u"e"}},
        {u"\"C:\\x y\\trivane.exe\" \"-a.skp\" \"/t\"", {u"-a.skp", u"/t"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CommandLineParameters(c.line), c.parameters) << platform::ToUtf8(c.line);
    }
}

TEST(CommandLine, BothMinusAndSlashMarkAnOption)
{
    // Minus and slash both start an option, but backslash, the path separator, does not.
    EXPECT_TRUE(platform::IsOptionPrefix(u'-'));
    EXPECT_TRUE(platform::IsOptionPrefix(u'/'));
    EXPECT_FALSE(platform::IsOptionPrefix(u'\\'));
    // A lone surrogate passes through ParameterText as it is, not replaced.
    EXPECT_EQ(platform::ParameterText(u"a\xD800"), u"a\xD800");
}

#endif

} // namespace
