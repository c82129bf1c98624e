/*
 * Writes the header that begins every shape record and holds the shape's transform, colour and
 * texture settings. ZVMesh calls this Write first and then appends its geometry.
 */
#include "script/ZVPrimitiveShape.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

void ZVPrimitiveShape::Write(ZVStream& stream)
{
    const std::size_t kindLength = m_kind.GetLength();
    if (!m_kind.GetBuffer() || kindLength < 1 || kindLength > 4) {
        script::Raise(script::msg::kInvalidTag);
    }
    // Tags shorter than four characters are padded with spaces, so kind "BOX" is written as 'B',
    // 'O', 'X', ' '.
    char tag[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < kindLength; ++i) {
        tag[i] = m_kind.GetBuffer()[i];
    }
    stream.WriteTag(tag[0], tag[1], tag[2], tag[3]);
    script::WriteText(stream, m_name);
    script::WriteTransform(stream, m_position, m_rotation, m_scale);
    stream.WriteInt16(m_colorIndex);
    if (!m_partialWraps.empty()) {
        // -2 takes the place of the texture index to mark a list of partial wraps; m_textureIndex
        // itself is not written in this case.
        stream.WriteInt16(-2);
        stream.WriteUInt16(script::CheckedCount(m_partialWraps.size()));
        for (ZVPartialWrap& wrap : m_partialWraps) {
            wrap.Write(stream);
        }
    } else {
        stream.WriteInt16(m_textureIndex);
        // Texture parameters follow only a real index, so -1 writes just the index.
        if (m_textureIndex >= 0) {
            ZVTextureParam::Write(stream);
        }
    }
    // Lock flags and shape data blocks end every header, whichever texture branch ran.
    script::WriteLockFlags(stream, "LCKS", m_lockFlags);
    m_shapeBlocks.Write(stream, "SHDV");
}

void ZVPrimitiveShape::SetPosition(float x, float y, float z)
{
    m_position = ZVCoord(x, y, z);
}

void ZVPrimitiveShape::SetRotation(float x, float y, float z)
{
    m_rotation = ZVCoord(x, y, z);
}

void ZVPrimitiveShape::SetScale(float x, float y, float z)
{
    m_scale = ZVCoord(x, y, z);
}

void ZVPrimitiveShape::SetColorIndex(std::int16_t index)
{
    m_colorIndex = index;
}

void ZVPrimitiveShape::SetTextureIndex(std::int16_t index)
{
    m_textureIndex = index;
}

void ZVPrimitiveShape::AddPartialWrap(const ZVPartialWrap& wrap)
{
    m_partialWraps.push_back(wrap);
}

void ZVPrimitiveShape::ClearPartialWraps()
{
    m_partialWraps.clear();
}
