#include "script/ZVTexture.h"

#include "platform/FileSystem.h"
#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

void ZVTexture::Write(ZVStream& stream)
{
    script::WriteLevel([this] { return m_fileName.View(); }, [&] {
        if (m_fileName.GetLength() == 0) {
            script::Raise(script::msg::kTextureFileNameNotSet);
        }
        script::WriteText(stream, m_fileName);
        // The reader loads the image by this path, so it must be there now.
        if (!platform::FileExists(m_fileName.View())) {
            script::Raise(script::msg::kTextureFileMissing);
        }
    });
}

ZVTexture* ZVTexture::Clone() const
{
    return new ZVTexture(*this);
}
