/*
 * Parses the opening of a .skp file with a ByteCursor: the magic string, the version string and
 * its major number, then the bytes that tell the two containers apart, ending where each
 * container's body starts.
 */
#include "sketchup/read/skp/SkpHeader.h"

#include "sketchup/read/skp/ByteCursor.h"
#include "sketchup/read/skp/MfcString.h"

namespace sk::skp {

SkpHeader ReadSkpHeader(const std::uint8_t* data, std::size_t size)
{
    ByteCursor in(data, size);
    if (ReadMfcString(in) != u"SketchUp Model") {
        throw SkpError("not a SketchUp model", 0);
    }
    std::size_t versionAt = in.fileOffset();
    std::u16string version = ReadMfcString(in);
    SkpHeader header;
    // Only printable ASCII is accepted, so the version can be copied into a narrow string
    // unchanged.
    for (char16_t c : version) {
        if (c < 0x20 || c > 0x7E) {
            throw SkpError("version string holds unexpected characters", versionAt);
        }
        header.version.push_back(static_cast<char>(c));
    }
    // "{20.1.235}" reads digits at 1 and 2, giving 20, and stops at '.'; at most three digits are
    // read, so "{2024.0}" stops on '4' and leaves major at 0.
    if (header.version.size() >= 2 && header.version.front() == '{') {
        int major = 0;
        std::size_t i = 1;
        for (; i < header.version.size() && i < 4 && header.version[i] >= '0' && header.version[i] <= '9'; ++i) {
            major = major * 10 + (header.version[i] - '0');
        }
        if (i > 1 && i < header.version.size() && (header.version[i] == '.' || header.version[i] == '}')) {
            header.major = major;
        }
    }
    in.need(3, "header");
    if (in.here()[0] == 'V' && in.here()[1] == 'F' && in.here()[2] == 'F') {
        header.container = SkpContainer::Modern;
        // Skips the three marker bytes, three two-byte values and four more bytes; the ZIP local
        // header signature "PK\3\4" must come next.
        in.skip(3 + 3 * 2 + 4, "header");
        header.body = in.pos();
        in.need(4, "ZIP archive");
        if (in.here()[0] != 'P' || in.here()[1] != 'K' || in.here()[2] != 3 || in.here()[3] != 4) {
            throw SkpError("ZIP archive expected", in.fileOffset());
        }
        return header;
    }
    header.container = SkpContainer::Legacy;
    // Skips 16 bytes, one string and one 32-bit value; the object archive starts after them.
    in.skip(16, "header");
    ReadMfcString(in);
    in.u32();
    header.body = in.pos();
    return header;
}

std::string ProductName(int major)
{
    // 13 gives "SketchUp 2013"; 8 gives "SketchUp 8".
    if (major >= 13) {
        return "SketchUp " + std::to_string(2000 + major);
    }
    return "SketchUp " + std::to_string(major);
}

} // namespace sk::skp
