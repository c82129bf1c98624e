// CDib: one device-independent bitmap in memory (information header, colour
// table, pixel rows), read from and written to BMP files through a DibFile.
//
// In memory a bitmap is always normalised: a 40-byte information header,
// positive height with rows bottom-up, no RLE. The reader accepts the variants
// texture files come in (OS/2 and V4/V5 headers, 1 to 32 bits, top-down rows,
// RLE4/RLE8, bit-field masks) and converts them to that form. Every declared
// size is checked against the file before anything is allocated; a file that
// does not pass is reported through platform::ReportMessage and refused.
#pragma once

#include "image/ByteBuffer.h"
#include "image/DibArchive.h"
#include "image/DibFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace image {

class CDib;

// What the dynamic-creation machinery knows about a class.
struct DibRuntimeClass {
    const char* className;
    unsigned schema;
    std::unique_ptr<CDib> (*createObject)();
};

struct DibSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

inline constexpr std::uint32_t kDibInfoSize = 40;
inline constexpr std::uint32_t kDibFileHeaderSize = 14;
inline constexpr std::uint16_t kBmpType = 0x4D42; // "BM"
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitfields = 3;

class CDib {
public:
    static const DibRuntimeClass classCDib;
    static std::unique_ptr<CDib> CreateObject();

    CDib();
    // A blank header for width x height at `bitCount` bits; no pixel memory yet.
    CDib(DibSize size, int bitCount);
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    virtual const DibRuntimeClass* GetRuntimeClass() const;
    virtual ~CDib();
    virtual void Serialize(DibArchive& archive);

    void Clear();
    void SetColorCount(int bitCount);
    bool CreatePaletteFromTable();
    bool ReadFromFile(DibFile& file);
    bool WriteToFile(DibFile& file) const;

    // Gives a blank header zeroed pixel memory (an all-black picture).
    bool AllocateBits();

    bool HasHeader() const { return !m_info.empty(); }
    bool HasBits() const { return !m_bits.empty(); }
    std::int32_t Width() const;
    std::int32_t Height() const;
    int BitCount() const;
    std::uint32_t Compression() const;
    std::uint32_t ImageSize() const { return m_cbImage; }
    std::int32_t ColorCount() const { return m_nColors; }
    std::size_t Stride() const;

    // Information header followed by m_nColors entries (blue, green, red, reserved).
    const std::uint8_t* Info() const { return m_info.empty() ? nullptr : m_info.data(); }
    const std::uint8_t* ColorTable() const { return m_pColorTable; }
    std::uint8_t* Bits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const std::uint8_t* Bits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    const std::vector<PaletteEntry>& Palette() const { return m_palette; }
    // Red, green, blue and alpha masks of a BI_BITFIELDS bitmap.
    const std::array<std::uint32_t, 4>& Masks() const { return m_masks; }

private:
    void SetImageSize();

    std::uint8_t* m_pColorTable = nullptr;
    ByteBuffer m_bits;
    std::vector<std::uint8_t> m_info;
    std::uint32_t m_cbImage = 0;
    std::int32_t m_nColors = 0;
    std::vector<PaletteEntry> m_palette;
    std::array<std::uint32_t, 4> m_masks{};
};

} // namespace image
