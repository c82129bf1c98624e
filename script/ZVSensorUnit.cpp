/*
 * Writes a sensor as one level of script::WriteLevel, labelled with the action-settings message.
 * The record is the name as text, six floats and then the 16-bit sensor value.
 */
#include "script/ZVSensorUnit.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

void ZVSensorUnit::Write(ZVStream& stream)
{
    script::WriteLevel([] { return std::u16string_view(script::msg::kActionSettings); }, [&] {
        script::WriteText(stream, m_name);
        // Position comes before scale, each as x, y, z, so a default sensor writes 0, 0, 0 and
        // then 1, 1, 1.
        for (const ZVCoord* c : {&m_position, &m_scale}) {
            stream.WriteFloat(c->x);
            stream.WriteFloat(c->y);
            stream.WriteFloat(c->z);
        }
        stream.WriteInt16(m_sensorValue);
    });
}

void ZVSensorUnit::SetPosition(float x, float y, float z)
{
    m_position = ZVCoord(x, y, z);
}

void ZVSensorUnit::SetScale(float x, float y, float z)
{
    m_scale = ZVCoord(x, y, z);
}
