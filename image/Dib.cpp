/*
 * Reads BMP files of many layouts into one normalised in-memory form and writes that form back
 * out. ReadFromFile checks the file header, lets ReadInfoHeader parse and validate the information
 * header and masks, reads the colour table and pixels (expanding RLE, flipping top-down rows),
 * then rebuilds a 40-byte header around them. The header bytes in m_info are the single source for
 * Width, Height, BitCount and Compression. m_cbImage, m_nColors, m_pColorTable and m_palette are
 * derived from them and must be refreshed whenever m_info is rebuilt.
 */
#include "image/Dib.h"

#include "platform/ByteOrder.h"
#include "image/DibRle.h"
#include "image/ImageLimits.h"
#include "image/UniqueFile.h"
#include "platform/MessageReporter.h"

#include <algorithm>
#include <cstring>

namespace image {

namespace {

constexpr char16_t kHeaderReadError[] = u"Image read error (on loading file header)";
constexpr char16_t kTypeError[] = u"Image read error (file type difference)";
constexpr char16_t kWriteError[] = u"write error";

constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Offsets inside the 40-byte information header.
constexpr std::size_t kWidth = 4, kHeight = 8, kPlanes = 12, kBitCount = 14, kCompression = 16,
                      kSizeImage = 20, kClrUsed = 32, kClrImportant = 36;

bool IsKnownHeaderSize(std::uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsKnownBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
           bitCount == 24 || bitCount == 32;
}

// A channel mask must be one run of set bits inside the pixel.
bool IsContiguousMask(std::uint32_t mask, int bitCount)
{
    // Zero names no channel, and bits at or above bitCount lie outside the pixel; for 16 bits,
    // 0x10000 is refused.
    if (mask == 0 || (bitCount < 32 && (mask >> bitCount) != 0)) {
        return false;
    }
    // low isolates the lowest set bit; adding it to a single run carries the whole run away. 0x3E0
    // + 0x020 = 0x400 shares no bit with 0x3E0, but 0x500 + 0x100 = 0x600 still shares 0x400, so
    // 0x500 is refused.
    const std::uint32_t low = mask & (~mask + 1);
    return ((mask + low) & mask) == 0;
}

bool AreValidMasks(const std::array<std::uint32_t, 4>& masks, int bitCount)
{
    for (int i = 0; i < 3; ++i) {
        if (!IsContiguousMask(masks[i], bitCount)) {
            return false;
        }
    }
    if (masks[3] != 0 && !IsContiguousMask(masks[3], bitCount)) {
        return false;
    }
    // The colour channels may not overlap one another or the alpha mask; an absent alpha mask (0)
    // overlaps nothing.
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0 &&
           ((masks[0] | masks[1] | masks[2]) & masks[3]) == 0;
}

bool ReadExactly(DibFile& file, void* buffer, std::size_t size)
{
    return file.Read(buffer, size) == size;
}

bool Skip(DibFile& file, std::uint64_t count)
{
    // DibFile offers no seek, so skipping means reading and discarding, at most 4096 bytes at a
    // time.
    std::uint8_t scratch[4096];
    while (count > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
        if (!ReadExactly(file, scratch, chunk)) {
            return false;
        }
        count -= chunk;
    }
    return true;
}

// Everything the reader learns from the headers before it touches the pixels.
struct HeaderFacts {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // as stored; negative for top-down rows
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::array<std::uint32_t, 4> masks{};
    bool hasMasks = false;
    std::array<std::uint8_t, kDibInfoSize> info{}; // the first 40 bytes as the file has them
};

// Reads the information header (any known size) and, for BI_BITFIELDS with a
// 40-byte header, the masks that follow it. False for anything unsupported.
bool ReadInfoHeader(DibFile& file, HeaderFacts& facts, std::uint64_t& consumed)
{
    // Sized for the largest header IsKnownHeaderSize accepts, and zeroed so unread bytes stay 0.
    std::uint8_t raw[124] = {};
    if (!ReadExactly(file, raw, 4)) {
        return false;
    }
    facts.headerSize = platform::LoadLe32(raw);
    // The size check comes before the read, so reading headerSize-4 bytes never runs past raw.
    if (!IsKnownHeaderSize(facts.headerSize) || !ReadExactly(file, raw + 4, facts.headerSize - 4)) {
        return false;
    }
    consumed = facts.headerSize;
    // A 12-byte core header has no 40-byte prefix, so info stays zero and the normalised header is
    // built from the parsed fields alone.
    if (facts.headerSize >= kDibInfoSize) {
        std::memcpy(facts.info.data(), raw, kDibInfoSize);
    }
    int planes = 0;
    // The core header holds 16-bit width, height, planes and bit count at offsets 4 to 10, and has
    // no compression or colour count, so those stay 0 (BI_RGB, count implied).
    if (facts.headerSize == 12) {
        facts.width = platform::LoadLe16(raw + 4);
        facts.height = platform::LoadLe16(raw + 6);
        planes = platform::LoadLe16(raw + 8);
        facts.bitCount = platform::LoadLe16(raw + 10);
    } else {
        facts.width = platform::LoadLeI32(raw + kWidth);
        facts.height = platform::LoadLeI32(raw + kHeight);
        planes = platform::LoadLe16(raw + kPlanes);
        facts.bitCount = platform::LoadLe16(raw + kBitCount);
        facts.compression = platform::LoadLe32(raw + kCompression);
        facts.clrUsed = platform::LoadLe32(raw + kClrUsed);
    }
    // INT32_MIN is refused because its negation does not fit in 32 bits; the size check sees the
    // height's magnitude.
    if (planes != 1 || !IsKnownBitCount(facts.bitCount) || facts.height == INT32_MIN ||
        !IsAcceptedSize(facts.width, facts.height < 0 ? -static_cast<std::int64_t>(facts.height) : facts.height)) {
        return false;
    }
    switch (facts.compression) {
    case kBiRgb:
        break;
    case kBiRle8:
    case kBiRle4:
        // RLE rows are always stored bottom-up.
        if (facts.bitCount != (facts.compression == kBiRle8 ? 8 : 4) || facts.height < 0) {
            return false;
        }
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (facts.bitCount != 16 && facts.bitCount != 32) {
            return false;
        }
        facts.hasMasks = true;
        break;
    default:
        return false;
    }
    if (facts.hasMasks) {
        const std::size_t maskCount = facts.compression == kBiAlphaBitfields ? 4 : 3;
        // A 40-byte header keeps its masks right after itself in the file; larger headers carry
        // them inside, starting at offset 40.
        if (facts.headerSize == 40) {
            std::uint8_t maskBytes[16];
            if (!ReadExactly(file, maskBytes, maskCount * 4)) {
                return false;
            }
            consumed += maskCount * 4;
            for (std::size_t i = 0; i < maskCount; ++i) {
                facts.masks[i] = platform::LoadLe32(maskBytes + 4 * i);
            }
        } else {
            // Takes only the masks the header reaches: a 52-byte header yields three, 56 bytes and
            // up yield four.
            for (std::size_t i = 0; i < 4 && 40 + 4 * i + 4 <= facts.headerSize; ++i) {
                facts.masks[i] = platform::LoadLe32(raw + 40 + 4 * i);
            }
        }
    } else if (facts.bitCount == 16) {
        // Without bit-field compression, 16-bit pixels are 5-5-5 and 32-bit pixels 8-8-8 with the
        // top byte unused.
        facts.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (facts.bitCount == 32) {
        facts.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    if ((facts.bitCount == 16 || facts.bitCount == 32) && !AreValidMasks(facts.masks, facts.bitCount)) {
        return false;
    }
    return true;
}

} // namespace

// Runtime-class record with the class name, schema 0 and the factory used for dynamic creation.
const DibRuntimeClass CDib::classCDib = {"CDib", 0, &CDib::CreateObject};

std::unique_ptr<CDib> CDib::CreateObject()
{
    return std::make_unique<CDib>();
}

CDib::CDib()
{
    Clear();
}

CDib::CDib(DibSize size, int bitCount)
{
    Clear();
    SetColorCount(bitCount);
    // The colour count must be known before the buffer is sized (header plus four bytes per
    // entry); with no header yet, SetColorCount goes by bit count alone.
    m_info.assign(kDibInfoSize + 4 * static_cast<std::size_t>(m_nColors), 0);
    std::uint8_t* info = m_info.data();
    platform::StoreLe32(info, kDibInfoSize);
    platform::StoreLeI32(info + kWidth, size.cx);
    platform::StoreLeI32(info + kHeight, size.cy);
    platform::StoreLe16(info + kPlanes, 1);
    platform::StoreLe16(info + kBitCount, static_cast<std::uint16_t>(bitCount));
    platform::StoreLe32(info + kCompression, kBiRgb);
    platform::StoreLe32(info + kClrUsed, static_cast<std::uint32_t>(m_nColors));
    platform::StoreLe32(info + kClrImportant, static_cast<std::uint32_t>(m_nColors));
    // Runs after width, height and bit count are stored, since it reads them back from the header.
    SetImageSize();
    // Points into m_info, so it has to be set after the last assign of that buffer.
    m_pColorTable = info + kDibInfoSize;
}

const DibRuntimeClass* CDib::GetRuntimeClass() const
{
    return &classCDib;
}

CDib::~CDib()
{
    Clear();
}

void CDib::Serialize(DibArchive& archive)
{
    // Pushes out pending writes before the direction decides whether to read or write.
    archive.Flush();
    if (archive.IsLoading()) {
        ReadFromFile(archive.GetFile());
    } else {
        WriteToFile(archive.GetFile());
    }
}

void CDib::Clear()
{
    m_info.clear();
    // shrink_to_fit hands the memory back instead of just emptying the vectors.
    m_info.shrink_to_fit();
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_palette.clear();
    m_pColorTable = nullptr;
    m_cbImage = 0;
    m_nColors = 0;
    m_masks = {};
}

void CDib::SetColorCount(int bitCount)
{
    // A non-zero used-colour count in the header wins over the bit count; an unlisted bit count
    // leaves m_nColors as it was.
    if (HasHeader() && platform::LoadLe32(m_info.data() + kClrUsed) != 0) {
        m_nColors = static_cast<std::int32_t>(platform::LoadLe32(m_info.data() + kClrUsed));
        return;
    }
    switch (bitCount) {
    case 1: m_nColors = 2; break;
    case 2: m_nColors = 4; break;
    case 4: m_nColors = 16; break;
    case 8: m_nColors = 256; break;
    case 16:
    case 24:
    case 32: m_nColors = 0; break;
    default: break;
    }
}

bool CDib::CreatePaletteFromTable()
{
    if (m_nColors == 0 || !m_pColorTable) {
        return false;
    }
    m_palette.assign(static_cast<std::size_t>(m_nColors), PaletteEntry{});
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        const std::uint8_t* entry = m_pColorTable + 4 * i;
        // Table entries are stored blue, green, red, reserved; the palette keeps red, green, blue
        // and sets flags to 0.
        m_palette[i] = PaletteEntry{entry[2], entry[1], entry[0], 0};
    }
    return true;
}

std::int32_t CDib::Width() const
{
    return HasHeader() ? platform::LoadLeI32(m_info.data() + kWidth) : 0;
}

std::int32_t CDib::Height() const
{
    return HasHeader() ? platform::LoadLeI32(m_info.data() + kHeight) : 0;
}

int CDib::BitCount() const
{
    return HasHeader() ? platform::LoadLe16(m_info.data() + kBitCount) : 0;
}

std::uint32_t CDib::Compression() const
{
    return HasHeader() ? platform::LoadLe32(m_info.data() + kCompression) : 0;
}

std::size_t CDib::Stride() const
{
    // Gives 0 when DibStride produces no value.
    return static_cast<std::size_t>(DibStride(Width(), static_cast<unsigned>(BitCount())).value_or(0));
}

// m_cbImage follows the header, in 32-bit unsigned arithmetic as the format has it.
void CDib::SetImageSize()
{
    const std::uint32_t width = static_cast<std::uint32_t>(Width());
    const std::uint32_t height = static_cast<std::uint32_t>(Height());
    const std::uint32_t bits = static_cast<std::uint32_t>(BitCount());
    // Each row rounds up to whole 32-bit words: width 5 at 24 bits is (120+31)/32 = 4 words = 16
    // bytes, multiplied by height. The result is also written to the header's image-size field.
    m_cbImage = (bits * width + 31) / 32 * 4 * height;
    platform::StoreLe32(m_info.data() + kSizeImage, m_cbImage);
}

bool CDib::AllocateBits()
{
    // Refuses when pixels already exist, so it never replaces bits that were read from a file.
    if (!HasHeader() || HasBits() || Width() <= 0 || Height() <= 0 || !IsAcceptedSize(Width(), Height())) {
        return false;
    }
    // Zero bytes are black at 24 bits and colour-table index 0 in paletted bitmaps.
    m_bits.assign(m_cbImage, 0);
    return true;
}

bool CDib::ReadFromFile(DibFile& file)
{
    // Starts from empty so that a refused file leaves the object empty as well.
    Clear();
    std::uint8_t fileHeader[kDibFileHeaderSize];
    if (!ReadExactly(file, fileHeader, sizeof fileHeader)) {
        platform::ReportMessage(kHeaderReadError);
        return false;
    }
    if (platform::LoadLe16(fileHeader) != kBmpType) {
        platform::ReportMessage(kTypeError);
        return false;
    }
    const bool ok = [&] {
        // The file header's offset 10 says where the pixel data begins.
        const std::uint32_t pixelOffset = platform::LoadLe32(fileHeader + 10);
        HeaderFacts facts;
        std::uint64_t position = kDibFileHeaderSize;
        std::uint64_t consumed = 0;
        if (!ReadInfoHeader(file, facts, consumed)) {
            return false;
        }
        position += consumed;
        const auto left = file.BytesLeft();
        // Pixel data must begin after the headers read so far and within the file. This bounds
        // both the colour table and the bytes skipped before the pixels.
        if (!left || pixelOffset < position || pixelOffset - position > *left) {
            return false;
        }

        // Colour table: as many entries as the header asks for, which the bit
        // count bounds; when the header leaves the count open, what fits
        // before the pixels. Above 8 bits the table is only a hint for
        // palette displays, so it is cut to what the file holds.
        const std::size_t entrySize = facts.headerSize == 12 ? 3 : 4;
        const std::uint64_t room = (pixelOffset - position) / entrySize;
        std::uint64_t colors = facts.clrUsed;
        if (facts.bitCount > 8) {
            colors = std::min<std::uint64_t>({colors, room, 256});
        } else if (colors == 0) {
            // An 8-bit file with no count and room for 100 entries before the pixels reads 100
            // entries.
            colors = std::min<std::uint64_t>(std::uint64_t{1} << facts.bitCount, room);
        }
        // Paletted bitmaps need at least one entry and no more than their bits can address (16 at
        // 4 bits). The table must also fit before the pixels.
        if ((facts.bitCount <= 8 && (colors == 0 || colors > (std::uint64_t{1} << facts.bitCount))) ||
            colors > 256 ||
            colors * entrySize > pixelOffset - position) {
            return false;
        }
        std::vector<std::uint8_t> table(static_cast<std::size_t>(colors) * entrySize);
        if (!ReadExactly(file, table.data(), table.size())) {
            return false;
        }
        position += table.size();
        // Any gap between the colour table and the pixels is read past.
        if (!Skip(file, pixelOffset - position)) {
            return false;
        }

        const bool topDown = facts.height < 0;
        const std::int32_t height = topDown ? -facts.height : facts.height;
        const std::uint64_t stride = *DibStride(facts.width, static_cast<unsigned>(facts.bitCount));
        const auto imageBytes = CheckedMultiply(stride, static_cast<std::uint64_t>(height));
        // The image size has to fit the header's 32-bit size field and m_cbImage.
        if (!imageBytes || *imageBytes > UINT32_MAX) {
            return false;
        }
        const auto available = file.BytesLeft();
        if (!available) {
            return false;
        }
        ByteBuffer bits;
        if (facts.compression == kBiRle8 || facts.compression == kBiRle4) {
            // RLE input runs to the end of the file. The decoder expands it into zeroed, bottom-up
            // rows of the full image size, so pixels the codes skip stay 0.
            std::vector<std::uint8_t> packed(static_cast<std::size_t>(*available));
            if (!ReadExactly(file, packed.data(), packed.size())) {
                return false;
            }
            bits.assign(static_cast<std::size_t>(*imageBytes), 0);
            if (!DecodeDibRle(packed, facts.compression == kBiRle4, facts.width, height,
                              static_cast<std::size_t>(stride), bits)) {
                return false;
            }
        } else {
            if (*imageBytes > *available) {
                return false;
            }
            bits.resize(static_cast<std::size_t>(*imageBytes));
            if (!ReadExactly(file, bits.data(), bits.size())) {
                return false;
            }
            // Top-down rows are reversed in place, so memory always holds rows bottom-up.
            if (topDown) {
                FlipRows(bits.data(), static_cast<std::size_t>(stride), static_cast<std::size_t>(height));
            }
        }

        // The normalised header: 40 bytes, bottom-up, uncompressed.
        m_info.assign(kDibInfoSize + 4 * static_cast<std::size_t>(colors), 0);
        std::uint8_t* info = m_info.data();
        // Starts from the file's own first 40 bytes so fields such as resolution and important
        // colours carry over. The fields that normalisation changes are then overwritten.
        std::memcpy(info, facts.info.data(), kDibInfoSize);
        platform::StoreLe32(info, kDibInfoSize);
        platform::StoreLeI32(info + kWidth, facts.width);
        platform::StoreLeI32(info + kHeight, height);
        platform::StoreLe16(info + kPlanes, 1);
        platform::StoreLe16(info + kBitCount, static_cast<std::uint16_t>(facts.bitCount));
        // BI_ALPHABITFIELDS is stored as BI_BITFIELDS; the alpha mask survives only in m_masks.
        platform::StoreLe32(info + kCompression, facts.hasMasks ? kBiBitfields : kBiRgb);
        // The used-colour count stays 0 when the bit count implies the table size.
        const bool impliedCount = facts.clrUsed == 0 && (facts.bitCount > 8 || colors == (1u << facts.bitCount));
        platform::StoreLe32(info + kClrUsed, impliedCount ? 0 : static_cast<std::uint32_t>(colors));
        // Important colours are capped at the number of entries actually kept.
        if (platform::LoadLe32(info + kClrImportant) > colors) {
            platform::StoreLe32(info + kClrImportant, static_cast<std::uint32_t>(colors));
        }
        for (std::size_t i = 0; i < colors; ++i) {
            // Only blue, green and red are copied and the reserved byte stays 0, which also widens
            // 3-byte core entries to 4 bytes.
            std::memcpy(info + kDibInfoSize + 4 * i, table.data() + entrySize * i, 3);
        }
        m_masks = facts.hasMasks ? facts.masks : std::array<std::uint32_t, 4>{};
        SetImageSize();
        m_pColorTable = info + kDibInfoSize;
        m_bits = std::move(bits);
        // Runs after the header is final, so the count comes from the stored used-colour count or,
        // when that is 0, from the bit count.
        SetColorCount(facts.bitCount);
        CreatePaletteFromTable();
        return true;
    }();
    if (!ok) {
        Clear();
        // Any failure after the type check clears the object and reports the same header-read
        // error.
        platform::ReportMessage(kHeaderReadError);
    }
    return ok;
}

bool CDib::WriteToFile(DibFile& file) const
{
    const bool bitfields = Compression() == kBiBitfields;
    // Bit-field masks take 12 bytes between the information header and the colour table.
    const std::uint32_t tableBytes = 4 * static_cast<std::uint32_t>(m_nColors) + (bitfields ? 12 : 0);
    const bool ok = [&] {
        if (!HasHeader() || m_bits.size() < m_cbImage) {
            return false;
        }
        std::uint8_t fileHeader[kDibFileHeaderSize] = {};
        platform::StoreLe16(fileHeader, kBmpType);
        // 54 is the 14-byte file header plus the 40-byte information header; an 8-bit image with
        // 256 colours starts its pixels at 54 + 1024 = 1078.
        platform::StoreLe32(fileHeader + 2, m_cbImage + 54 + tableBytes);
        platform::StoreLe32(fileHeader + 10, 54 + tableBytes);
        // Only the 40 header bytes are written here, because the masks must sit between the header
        // and the colour table that follows it in m_info.
        if (!file.Write(fileHeader, sizeof fileHeader) || !file.Write(m_info.data(), kDibInfoSize)) {
            return false;
        }
        if (bitfields) {
            std::uint8_t masks[12];
            for (int i = 0; i < 3; ++i) {
                platform::StoreLe32(masks + 4 * i, m_masks[static_cast<std::size_t>(i)]);
            }
            if (!file.Write(masks, sizeof masks)) {
                return false;
            }
        }
        // The final Flush makes buffered write failures count as failure.
        return file.Write(m_info.data() + kDibInfoSize, 4 * static_cast<std::size_t>(m_nColors)) &&
               file.Write(m_bits.data(), m_cbImage) && file.Flush();
    }();
    if (!ok) {
        platform::ReportMessage(kWriteError);
    }
    return ok;
}

} // namespace image
