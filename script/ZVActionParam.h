// One action parameter: a value and three transform triples (40 bytes).
#pragma once

#include "script/ZVCoord.h"
#include "script/ZVScriptObject.h"

// The unit that holds the parameter owns it and copies it in AddParam; a parameter has no place of
// its own in a file.
class ZVActionParam : public ZVScriptObject {
public:
    ZVActionParam() = default;
    ZVActionParam(const ZVActionParam& other) = default;
    ZVActionParam& operator=(const ZVActionParam& other) = default;
    ~ZVActionParam() override = default;

    void Write(ZVStream& stream) override;

    virtual void SetParamValue(float value);
    virtual void SetPosition(float x, float y, float z);
    virtual void SetRotation(float x, float y, float z);
    virtual void SetScale(float x, float y, float z);

    float GetParamValue() const { return m_paramValue; }

private:
    // The defaults are value 1, position and rotation zero and scale one on each axis, so a
    // parameter left unset writes an identity transform.
    float m_paramValue = 1.0f;
    ZVCoord m_position;
    ZVCoord m_rotation;
    ZVCoord m_scale{1.0f, 1.0f, 1.0f};
};
