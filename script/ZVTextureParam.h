// How a texture is laid on a shape: mapping type 'D' takes the texture
// coordinates from the vertices, any other type is described by the
// parametric fields. Base of shapes and partial wraps.
#pragma once

#include "script/DataBlockMap.h"
#include "script/ZVScriptObject.h"

class ZVTextureParam : public virtual ZVScriptObject {
public:
    ZVTextureParam() = default;
    ZVTextureParam(const ZVTextureParam& other) = default;
    ZVTextureParam& operator=(const ZVTextureParam& other) = default;
    ~ZVTextureParam() override = default;

    // Writes the texture-parameter block.
    void Write(ZVStream& stream) override;

    void SetModeMark(char mark) { m_modeMark = mark; }
    void SetAlphaMark(char mark) { m_alphaMark = mark; }
    char GetMappingType() const { return m_mappingType; }
    char GetModeMark() const { return m_modeMark; }
    char GetAlphaMark() const { return m_alphaMark; }

    // Without operations of their own: set directly, kept by copies.
    char m_mappingType = 'P';
    char m_code1 = 'X';
    char m_code2 = 'T';
    float m_value1 = 1.0f;
    float m_value2 = 1.0f;
    char m_modeMark = 'M';
    char m_alphaMark = 'N';
    char m_code3 = 'N';
    float m_value3 = 0.0f;
    float m_value4 = 0.0f;
    float m_value5 = 0.0f;
    DataBlockMap m_textureBlocks;

protected:
    // The mapping type and its fields; the last two parametric values only
    // when `withLastValues`.
    void WriteMapping(ZVStream& stream, bool withLastValues) const;
};
