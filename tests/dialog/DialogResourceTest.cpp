// The dialog and strings that Trivane.exe carries, in both languages, read
// back from the built program: the layout as the dialog must look, the texts
// as the program's own table holds them (as UTF-16).
#include "frontend/DialogResource.h"
#include "frontend/DialogTexts.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// If the path holds no separator, find_last_of gives npos and npos + 1 wraps to 0, so the result
// is just "Trivane.exe".
std::wstring ProgramPath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"Trivane.exe";
}

// Copies the view so it can sit in a Control, whose text is an owned string.
std::u16string Text(std::u16string_view text)
{
    return std::u16string(text);
}

// Reads the parts of a resource in turn: words, double words, and the
// "name or ordinal" fields of a dialog template.
class Reader {
public:
    // Reads from the caller's bytes without copying them; they must outlive the reader.
    Reader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    template <typename T>
    T Next()
    {
        // A read past the end leaves the value zero but still advances m_pos, so one Overran check
        // after parsing catches every short read.
        T value{};
        if (m_pos + sizeof(T) <= m_size) {
            // memcpy reads the value whatever its alignment in the buffer.
            std::memcpy(&value, m_data + m_pos, sizeof(T));
        }
        m_pos += sizeof(T);
        return value;
    }
    std::u16string String()
    {
        std::u16string text;
        // Consumes the terminating zero; reads past the end return zero too, so a missing
        // terminator still ends the loop.
        for (char16_t c = Next<char16_t>(); c != 0 && m_pos <= m_size; c = Next<char16_t>()) {
            text += c;
        }
        return text;
    }
    // An ordinal comes back as "#<number>".
    std::u16string NameOrOrdinal()
    {
        const char16_t first = Next<char16_t>();
        if (first == 0xFFFF) {
            // Only '#' and digits, all ASCII, so widening each char keeps the text.
            const std::string number = "#" + std::to_string(Next<WORD>());
            return std::u16string(number.begin(), number.end());
        }
        // Steps back so String reads the first unit again as part of the name.
        m_pos -= sizeof(char16_t);
        return String();
    }
    // A rectangle in dialog units: x, y, width, height.
    std::array<short, 4> Rectangle()
    {
        // A braced list evaluates its elements left to right, so x, y, width and height are read
        // in that order.
        return {Next<short>(), Next<short>(), Next<short>(), Next<short>()};
    }
    // Rounds up to a multiple of four: 22 becomes 24, while 24 stays.
    void AlignToDoubleWord() { m_pos = (m_pos + 3) & ~std::size_t{3}; }
    bool Overran() const { return m_pos > m_size; }

private:
    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The extended template stores 32-bit ids; labels carry kStaticId.
struct Control {
    DWORD id;
    std::u16string windowClass;
    DWORD style;
    std::u16string text;
    std::array<short, 4> rectangle;
};

struct Dialog {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::array<short, 4> rectangle{};
    std::u16string menu, windowClass, caption;
    WORD fontPoints = 0, fontWeight = 0;
    BYTE italic = 0;
    std::u16string fontFace;
    std::vector<Control> controls;
};

// The extended dialog template as the resource compiler wrote it.
Dialog ParseDialog(const BYTE* data, std::size_t size)
{
    Reader in(data, size);
    Dialog dialog;
    // A version of 1 followed by 0xFFFF marks the extended template; any other layout would
    // misread every field after.
    EXPECT_EQ(in.Next<WORD>(), 1); // version of the extended template
    EXPECT_EQ(in.Next<WORD>(), 0xFFFF);
    in.Next<DWORD>(); // help id
    dialog.exStyle = in.Next<DWORD>();
    dialog.style = in.Next<DWORD>();
    // The control count comes before the rectangle, but the controls themselves follow the header.
    const WORD count = in.Next<WORD>();
    dialog.rectangle = in.Rectangle();
    dialog.menu = in.NameOrOrdinal();
    dialog.windowClass = in.NameOrOrdinal();
    dialog.caption = in.String();
    // The font block is present only when DS_SETFONT is set.
    if (dialog.style & DS_SETFONT) {
        dialog.fontPoints = in.Next<WORD>();
        dialog.fontWeight = in.Next<WORD>();
        dialog.italic = in.Next<BYTE>();
        in.Next<BYTE>(); // character set
        dialog.fontFace = in.String();
    }
    for (WORD i = 0; i < count; ++i) {
        // Every control entry starts on a double-word boundary, counted from the start of the
        // data.
        in.AlignToDoubleWord();
        Control control{};
        in.Next<DWORD>(); // help id
        in.Next<DWORD>(); // extended style
        control.style = in.Next<DWORD>();
        control.rectangle = in.Rectangle();
        control.id = in.Next<DWORD>();
        control.windowClass = in.NameOrOrdinal();
        control.text = in.NameOrOrdinal();
        // A length, then that many bytes of creation data, skipped unread.
        const WORD extra = in.Next<WORD>();
        for (WORD b = 0; b < extra; ++b) {
            in.Next<BYTE>();
        }
        dialog.controls.push_back(control);
    }
    // Without this a truncated template would parse as zeros and could still match expected
    // values.
    EXPECT_FALSE(in.Overran()) << "the template ends early";
    return dialog;
}

struct Language {
    DialogLanguage language;
    WORD id;
    const char* name;
};
// The two languages the program carries; each test looks every resource up in both.
const Language kLanguages[] = {
    {DialogLanguage::English, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "English"},
    {DialogLanguage::Japanese, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "Japanese"},
};

class ProgramResources : public testing::Test {
protected:
    void SetUp() override
    {
        // As a data file the program is only mapped for reading its resources; none of its code
        // runs.
        m_module = ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // ASSERT in SetUp stops the test, so Resource never runs on a null module.
        ASSERT_NE(m_module, nullptr) << "Trivane.exe loads as a data file";
    }
    void TearDown() override
    {
        // SetUp may have failed to load, leaving the handle null.
        if (m_module) {
            ::FreeLibrary(m_module);
        }
    }

    // A resource in exactly one language, no fallback to another.
    std::vector<BYTE> Resource(WORD type, WORD name, WORD language) const
    {
        // FindResourceExW looks for this exact language, so a resource missing in one language is
        // not covered by another.
        const HRSRC found = ::FindResourceExW(m_module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name), language);
        if (!found) {
            // Empty signals absence; callers assert on emptiness before parsing.
            return {};
        }
        const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(m_module, found)));
        // Copied into a vector, so the result owns its bytes apart from the module.
        return std::vector<BYTE>(data, data + ::SizeofResource(m_module, found));
    }

    HMODULE m_module = nullptr;
};

// Resource types (RT_DIALOG, RT_STRING).
constexpr WORD kDialogType = 5;
constexpr WORD kStringType = 6;

// Control classes by their predefined atoms.
const std::u16string kButton = u"#128";
const std::u16string kEdit = u"#129";
const std::u16string kStatic = u"#130";
// The bits every control must have.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// A label's id of -1 as the extended template stores it, in 32 bits.
constexpr DWORD kStaticId = 0xFFFFFFFF;

TEST_F(ProgramResources, DialogInBothLanguages)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const DialogTexts& texts = DialogTextsFor(language.language);
        const std::vector<BYTE> data = Resource(kDialogType, IDD_TRIVANE_DIALOG, language.id);
        ASSERT_FALSE(data.empty()) << "dialog 102";
        const Dialog dialog = ParseDialog(data.data(), data.size());

        // Compared exactly, so any extra window style fails.
        EXPECT_EQ(dialog.style, DWORD(DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT));
        EXPECT_EQ(dialog.style & WS_SYSMENU, 0u) << "no close box";
        EXPECT_EQ(dialog.exStyle, DWORD(WS_EX_APPWINDOW));
        EXPECT_EQ(dialog.rectangle, (std::array<short, 4>{0, 0, 281, 119}));
        EXPECT_EQ(dialog.menu, u"");
        EXPECT_EQ(dialog.windowClass, u"");
        EXPECT_EQ(dialog.caption, texts.caption);
        EXPECT_EQ(dialog.fontFace, texts.fontFace);
        EXPECT_EQ(dialog.fontPoints, texts.fontPoints);
        EXPECT_EQ(dialog.fontWeight, texts.fontWeight);
        EXPECT_EQ(dialog.italic, 0);

        // In template and tab order.
        const Control expected[] = {
            {IDOK, kButton, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, Text(texts.convert), {170, 98, 50, 14}},
            {IDCANCEL, kButton, kChild | WS_TABSTOP | BS_PUSHBUTTON, Text(texts.close), {224, 98, 50, 14}},
            {kStaticId, kStatic, kChild | SS_LEFT, Text(texts.loadLabel), {8, 9, 202, 8}},
            {IDC_SKP_PATH, kEdit, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, u"", {24, 24, 208, 12}},
            {IDC_BROWSE, kButton, kChild | WS_TABSTOP | BS_PUSHBUTTON, Text(texts.browse), {237, 23, 37, 14}},
            {kStaticId, kStatic, kChild | SS_LEFT, Text(texts.saveLabel), {8, 55, 161, 8}},
            {IDC_ZVS_PATH, kEdit, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, u"", {24, 70, 208, 12}},
        };
        // Checked first so the loop below never indexes past the parsed controls.
        ASSERT_EQ(dialog.controls.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            const Control& want = expected[i];
            const Control& got = dialog.controls[i];
            SCOPED_TRACE("control " + std::to_string(i));
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.windowClass, want.windowClass);
            // The kind's bits exactly; the compiler may add others (a group
            // start for the labels), but never a tab stop where none belongs.
            EXPECT_EQ(got.style & (want.style | WS_TABSTOP | 0xFFFF), want.style);
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.rectangle, want.rectangle);
        }
    }
}

TEST_F(ProgramResources, StringsInBothLanguages)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const DialogTexts& texts = DialogTextsFor(language.language);
        // Strings are stored sixteen to a block: 2000 to 2015 in block 126.
        const std::vector<BYTE> data = Resource(kStringType, IDS_FILE_FILTER / 16 + 1, language.id);
        ASSERT_FALSE(data.empty()) << "string block of 2001";
        Reader in(data.data(), data.size());
        // All sixteen ids of the block are read, so the ids without text must read back as empty.
        for (int id = (IDS_FILE_FILTER / 16) * 16; id < (IDS_FILE_FILTER / 16 + 1) * 16; ++id) {
            // Each entry is a WORD length followed by that many UTF-16 units with no terminator;
            // an empty string is a lone zero length.
            std::u16string text(in.Next<WORD>(), u'\0');
            for (char16_t& c : text) {
                c = in.Next<char16_t>();
            }
            EXPECT_EQ(text, texts.String(id)) << "string " << id;
        }
        // A table longer than its resource would have read zeros past the end; this catches it.
        EXPECT_FALSE(in.Overran());
    }
}

} // namespace
