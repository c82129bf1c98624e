// Abstract shape: a kind tag of 1 to 4 characters, a name, a transform, and
// indices into the scene's colour and texture lists (-1 for none).
#pragma once

#include "script/DataBlockMap.h"
#include "script/ZVCoord.h"
#include "script/ZVPartialWrap.h"
#include "script/ZVStringA.h"
#include "script/ZVTextureParam.h"

#include <cstdint>
#include <vector>

class ZVPrimitiveShape : public ZVTextureParam {
public:
    ZVPrimitiveShape() = default;
    ZVPrimitiveShape(const ZVPrimitiveShape& other) = default;
    ZVPrimitiveShape& operator=(const ZVPrimitiveShape& other) = default;
    ~ZVPrimitiveShape() override = default;

    // Writes the shape header; raises "タグが不正" for a bad kind.
    void Write(ZVStream& stream) override;

    virtual void SetPosition(float x, float y, float z);
    virtual void SetRotation(float x, float y, float z);
    virtual void SetScale(float x, float y, float z);
    virtual void SetColorIndex(std::int16_t index);
    virtual void SetTextureIndex(std::int16_t index);
    virtual void AddPartialWrap(const ZVPartialWrap& wrap);
    virtual void ClearPartialWraps();
    // A new deep copy; the caller owns it.
    virtual ZVPrimitiveShape* Clone() const = 0;

    const ZVStringA& GetKind() const { return m_kind; }
    void SetKind(const char* kind) { m_kind.Assign(kind); }
    const ZVCoord& GetPosition() const { return m_position; }
    const ZVCoord& GetRotation() const { return m_rotation; }
    const ZVCoord& GetScale() const { return m_scale; }
    std::int16_t GetColorIndex() const { return m_colorIndex; }
    std::int16_t GetTextureIndex() const { return m_textureIndex; }
    const std::vector<ZVPartialWrap>& GetPartialWraps() const { return m_partialWraps; }

    // Without operations of their own: set directly, kept by copies.
    std::int32_t m_lockFlags[3] = {0, 0, 0};
    DataBlockMap m_shapeBlocks;

protected:
    ZVStringA m_kind;
    ZVCoord m_position;
    ZVCoord m_rotation;
    ZVCoord m_scale{1.0f, 1.0f, 1.0f};
    std::int16_t m_colorIndex = -1;
    std::int16_t m_textureIndex = -1;
    std::vector<ZVPartialWrap> m_partialWraps;
};
