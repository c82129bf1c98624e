// A texture file with its own texture parameters, carried by a primitive
// shape in place of a single texture index. A copyable value.
#pragma once

#include "script/ZVTextureParam.h"

#include <cstdint>

class ZVPartialWrap : public ZVTextureParam {
public:
    ZVPartialWrap() = default;
    ZVPartialWrap(const ZVPartialWrap& other) = default;
    ZVPartialWrap& operator=(const ZVPartialWrap& other) = default;
    ~ZVPartialWrap() override = default;

    // Writes the partial-wrap record; raises when the file name is empty.
    void Write(ZVStream& stream) override;

    virtual void Set(std::int16_t number, const char16_t* textureFile);

    const ZVString& GetTextureFile() const { return m_textureFile; }
    std::int16_t GetNumber() const { return m_number; }

private:
    ZVString m_textureFile;
    std::int16_t m_number = 0;
};
