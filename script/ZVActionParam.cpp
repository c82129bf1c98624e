/*
 * Writes an action parameter as its value followed by the nine transform floats. Each setter
 * replaces a whole triple at once.
 */
#include "script/ZVActionParam.h"

#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

void ZVActionParam::Write(ZVStream& stream)
{
    // There is no tag or count here, because the owning unit writes the count before its
    // parameters.
    stream.WriteFloat(m_paramValue);
    script::WriteTransform(stream, m_position, m_rotation, m_scale);
}

void ZVActionParam::SetParamValue(float value)
{
    m_paramValue = value;
}

void ZVActionParam::SetPosition(float x, float y, float z)
{
    m_position = ZVCoord(x, y, z);
}

void ZVActionParam::SetRotation(float x, float y, float z)
{
    m_rotation = ZVCoord(x, y, z);
}

void ZVActionParam::SetScale(float x, float y, float z)
{
    m_scale = ZVCoord(x, y, z);
}
