// A sensor of the scene: a named pair of transform triples and one value.
#pragma once

#include "script/ZVCoord.h"
#include "script/ZVScriptObject.h"

#include <cstdint>

class ZVSensorUnit : public ZVScriptObject {
public:
    ZVSensorUnit() = default;
    ZVSensorUnit(const ZVSensorUnit& other) = default;
    ZVSensorUnit& operator=(const ZVSensorUnit& other) = default;
    ~ZVSensorUnit() override = default;

    void Write(ZVStream& stream) override;

    virtual void SetPosition(float x, float y, float z);
    virtual void SetScale(float x, float y, float z);

    // Without an operation of its own.
    std::int16_t m_sensorValue = 0;

private:
    ZVCoord m_position;
    ZVCoord m_scale{1.0f, 1.0f, 1.0f};
};
