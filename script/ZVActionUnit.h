// A part's action settings: two 16-bit settings, an ordered list of owned
// parameters and four texts addressed by the numbers 10 to 13. Copies are deep.
#pragma once

#include "script/ZVActionParam.h"
#include "script/ZVScriptObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZVActionUnit : public ZVScriptObject {
public:
    ZVActionUnit() = default;
    ZVActionUnit(const ZVActionUnit& other);
    ZVActionUnit& operator=(const ZVActionUnit& other);
    ~ZVActionUnit() override = default;

    // Writes the "ACTN" record; nothing at all without parameters.
    void Write(ZVStream& stream) override;

    // Appends a copy.
    virtual void AddParam(const ZVActionParam& param);
    virtual void ClearParams();
    virtual void SetUnitValue1(std::int16_t value);
    virtual void SetUnitValue2(std::uint16_t value);
    // Numbers other than 10 to 13 change nothing.
    virtual void SetText(int number, const char16_t* text);

    std::size_t GetParamCount() const { return m_params.size(); }
    const ZVString& GetText(int number) const;

private:
    std::int16_t m_unitValue1 = 3;
    std::uint16_t m_unitValue2 = 1;
    std::vector<std::unique_ptr<ZVActionParam>> m_params;
    ZVString m_texts[4];
};
