/*
 * Reads and skips the length-prefixed UTF-16LE strings laid out in MfcString.h. ReadMfcString and
 * SkipMfcString share one header reader. It checks the marker, widens the length through its
 * escape bytes and caps it at kMaxMfcStringChars. It also checks that all the text's bytes are
 * present before either function decodes or skips them.
 */
#include "sketchup/read/skp/MfcString.h"

#include "platform/ByteOrder.h"

namespace sk::skp {

bool AtMfcString(const ByteCursor& in)
{
    // Four bytes are required though the marker takes three, since at least one length byte must
    // follow it.
    return in.left() >= 4 && in.here()[0] == 0xFF && in.here()[1] == 0xFE && in.here()[2] == 0xFF;
}

namespace {

// The marker and length; leaves the cursor on the text, its bytes checked.
std::size_t ReadHeader(ByteCursor& in)
{
    std::size_t at = in.fileOffset();
    if (!AtMfcString(in)) {
        throw SkpError("expected a string", at);
    }
    in.skip(3);
    std::size_t length = in.u8();
    // An escape byte widens the length to the next size; the cap below then bounds whatever size
    // was read.
    if (length == 0xFF) {
        length = in.u16();
        if (length == 0xFFFF) {
            length = in.u32();
        }
    }
    if (length > kMaxMfcStringChars) {
        throw SkpError("string of " + std::to_string(length) + " characters is too long", at);
    }
    in.need(2 * length, "string");
    return length;
}

} // namespace

std::u16string ReadMfcString(ByteCursor& in)
{
    std::size_t length = ReadHeader(in);
    std::u16string text(length, u'\0');
    const std::uint8_t* p = in.here();
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char16_t>(platform::LoadLe16(p + 2 * i));
    }
    in.skip(2 * length);
    return text;
}

std::size_t SkipMfcString(ByteCursor& in)
{
    std::size_t length = ReadHeader(in);
    in.skip(2 * length);
    return length;
}

} // namespace sk::skp
