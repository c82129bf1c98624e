/*
 * Writes a texture parameter as its mapping fields followed by its data blocks under the tag
 * "TXDV".
 */
#include "script/ZVTextureParam.h"

#include "script/ZVStream.h"

void ZVTextureParam::Write(ZVStream& stream)
{
    // The full record always includes the last two parametric values; the flag lets callers of the
    // protected WriteMapping leave them out.
    WriteMapping(stream, true);
    m_textureBlocks.Write(stream, "TXDV");
}

void ZVTextureParam::WriteMapping(ZVStream& stream, bool withLastValues) const
{
    stream.WriteInt8(m_mappingType);
    // Type 'D' writes only 3 bytes (type, mode mark, alpha mark). Other types write 6 chars and 3
    // or 5 floats, which is 18 or 26 bytes.
    if (m_mappingType == 'D') {
        stream.WriteInt8(m_modeMark);
        stream.WriteInt8(m_alphaMark);
        return;
    }
    stream.WriteInt8(m_code1);
    stream.WriteInt8(m_code2);
    stream.WriteFloat(m_value1);
    stream.WriteFloat(m_value2);
    stream.WriteInt8(m_modeMark);
    stream.WriteInt8(m_alphaMark);
    stream.WriteInt8(m_code3);
    stream.WriteFloat(m_value3);
    if (withLastValues) {
        stream.WriteFloat(m_value4);
        stream.WriteFloat(m_value5);
    }
}
