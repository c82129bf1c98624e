// A colour of the scene's colour list: four RGB triples, an opacity and one
// further value, all 8-bit. Shapes refer to it by its index in the list.
#pragma once

#include "script/DataBlockMap.h"
#include "script/ZVScriptObject.h"

#include <cstdint>

class ZVMaterial : public ZVScriptObject {
public:
    ZVMaterial() = default;
    ZVMaterial(const ZVMaterial& other) = default;
    ZVMaterial& operator=(const ZVMaterial& other) = default;
    ~ZVMaterial() override = default;

    // Writes the colour record: the name, the 14 values, the "CLDV" chunks.
    void Write(ZVStream& stream) override;

    virtual void SetColor1(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    virtual void SetColor2(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    virtual void SetColor3(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    virtual void SetColor4(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    virtual void SetOpacity(std::uint8_t opacity);
    virtual void SetExtra(std::uint8_t extra);
    // The getters skip null pointers.
    virtual void GetColor1(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
    virtual void GetColor2(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
    virtual void GetColor3(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
    virtual void GetColor4(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
    virtual void GetOpacity(std::uint8_t* opacity) const;
    virtual void GetExtra(std::uint8_t* extra) const;
    // A new equal colour; the caller owns it.
    virtual ZVMaterial* Clone() const;

    // Without operations of their own: set directly, kept by copies.
    DataBlockMap m_dataBlocks;

private:
    std::uint8_t m_color1[3] = {204, 204, 204};
    std::uint8_t m_color2[3] = {128, 128, 128};
    std::uint8_t m_color3[3] = {128, 128, 128};
    std::uint8_t m_color4[3] = {0, 0, 0};
    std::uint8_t m_opacity = 255;
    std::uint8_t m_extra = 128;
};
