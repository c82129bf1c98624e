/*
 * Writes a partial-wrap record: the texture file name, the number, then the mapping without its
 * trailing values. An empty name raises before any byte is written.
 */
#include "script/ZVPartialWrap.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

void ZVPartialWrap::Write(ZVStream& stream)
{
    if (m_textureFile.GetLength() == 0) {
        script::Raise(script::msg::kTextureFileNameNotSet);
    }
    script::WriteText(stream, m_textureFile);
    stream.WriteInt16(m_number);
    // Shorter than the texture-parameter block: no last two values, no blocks.
    WriteMapping(stream, false);
}

void ZVPartialWrap::Set(std::int16_t number, const char16_t* textureFile)
{
    m_number = number;
    m_textureFile.Assign(textureFile);
}
