/*
 * Makes text fit for texture file names. SanitizeFileName swaps each reserved character for a
 * three-letter code. FileNameText round-trips the text through UTF-8. FileNamePart keeps what
 * follows the last separator.
 */
#include "convert/TextureFileName.h"

#include "platform/Utf.h"

namespace k2x {

std::u16string SanitizeFileName(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        switch (unit) {
        // Each replacement lengthens the text: "a:b" becomes "aCOLb".
        case u'"': out += u"DQM"; break;
        case u'*': out += u"AST"; break;
        case u'/': out += u"SLA"; break;
        case u':': out += u"COL"; break;
        case u'<': out += u"LSI"; break;
        case u'>': out += u"RSI"; break;
        case u'?': out += u"QES"; break;
        case u'\\': out += u"YEN"; break;
        case u'|': out += u"LIN"; break;
        default: out += unit; break;
        }
    }
    return out;
}

std::u16string FileNameText(std::u16string_view text)
{
    return platform::FromUtf8(platform::ToUtf8(text));
}

std::u16string_view FileNamePart(std::u16string_view path)
{
    // A colon counts as a separator too, so "C:x.png" gives "x.png".
    const std::size_t last = path.find_last_of(u"\\/:");
    return last == std::u16string_view::npos ? path : path.substr(last + 1);
}

} // namespace k2x
