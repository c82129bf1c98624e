// A texture of the scene's texture list: a named reference to an image file.
// Only the path is written, and writing fails when nothing exists there.
#pragma once

#include "script/ZVScriptObject.h"

class ZVTexture : public ZVScriptObject {
public:
    ZVTexture() = default;
    ZVTexture(const ZVTexture& other) = default;
    ZVTexture& operator=(const ZVTexture& other) = default;
    ~ZVTexture() override = default;

    void Write(ZVStream& stream) override;
    // A new texture with the same name and path; the caller owns it.
    virtual ZVTexture* Clone() const;

    void SetFileName(const char16_t* path) { m_fileName.Assign(path); }
    const ZVString& GetFileName() const { return m_fileName; }

private:
    ZVString m_fileName;
};
