/*
 * Serializes one colour record and gives access to its four RGB triples, its opacity and its extra
 * byte. Every colour setter and getter goes through Store and Load, which keep each triple in red,
 * green, blue order. Write emits the bytes in that same order, so a value set as (r, g, b) is
 * written as r, g, b. The getters accept null out-pointers and leave those channels untouched.
 */
#include "script/ZVMaterial.h"

#include "script/ErrorChain.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

namespace {

// All three channels are overwritten at once; a single channel cannot be updated on its own.
void Store(std::uint8_t (&rgb)[3], std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

// Each null pointer is skipped on its own, so Load(m_color2, nullptr, &g, nullptr) fetches only
// green.
void Load(const std::uint8_t (&rgb)[3], std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    if (r) {
        *r = rgb[0];
    }
    if (g) {
        *g = rgb[1];
    }
    if (b) {
        *b = rgb[2];
    }
}

} // namespace

void ZVMaterial::Write(ZVStream& stream)
{
    // The name is passed as a callable, so it is read only when WriteLevel asks for it.
    script::WriteLevel([this] { return m_name.View(); }, [&] {
        script::WriteText(stream, m_name);
        // The layout is fixed: four triples of three bytes give 12 bytes, and opacity and extra
        // bring the total to 14 single-byte values, with no count or tag before them.
        for (const auto* rgb : {&m_color1, &m_color2, &m_color3, &m_color4}) {
            for (std::uint8_t v : *rgb) {
                stream.WriteUInt8(v);
            }
        }
        stream.WriteUInt8(m_opacity);
        stream.WriteUInt8(m_extra);
        m_dataBlocks.Write(stream, "CLDV");
    });
}

void ZVMaterial::SetColor1(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Store(m_color1, r, g, b); }
void ZVMaterial::SetColor2(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Store(m_color2, r, g, b); }
void ZVMaterial::SetColor3(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Store(m_color3, r, g, b); }
void ZVMaterial::SetColor4(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Store(m_color4, r, g, b); }
void ZVMaterial::SetOpacity(std::uint8_t opacity) { m_opacity = opacity; }
void ZVMaterial::SetExtra(std::uint8_t extra) { m_extra = extra; }

void ZVMaterial::GetColor1(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const { Load(m_color1, r, g, b); }
void ZVMaterial::GetColor2(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const { Load(m_color2, r, g, b); }
void ZVMaterial::GetColor3(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const { Load(m_color3, r, g, b); }
void ZVMaterial::GetColor4(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const { Load(m_color4, r, g, b); }

void ZVMaterial::GetOpacity(std::uint8_t* opacity) const
{
    if (opacity) {
        *opacity = m_opacity;
    }
}

void ZVMaterial::GetExtra(std::uint8_t* extra) const
{
    if (extra) {
        *extra = m_extra;
    }
}

ZVMaterial* ZVMaterial::Clone() const
{
    // The defaulted copy constructor copies the colour values and also copies m_dataBlocks through
    // its own copy constructor.
    return new ZVMaterial(*this);
}
