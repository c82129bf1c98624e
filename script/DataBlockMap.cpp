#include "script/DataBlockMap.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/ZVStream.h"

#include <cstdint>
#include <limits>

void DataBlockMap::Set(std::int32_t key, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_blocks[key] = bytes ? Block(bytes, bytes + size) : Block();
}

bool DataBlockMap::Remove(std::int32_t key)
{
    return m_blocks.erase(key) != 0;
}

const DataBlockMap::Block* DataBlockMap::Find(std::int32_t key) const
{
    auto it = m_blocks.find(key);
    return it == m_blocks.end() ? nullptr : &it->second;
}

void DataBlockMap::Write(ZVStream& stream, const char (&tag)[5]) const
{
    for (const auto& [key, block] : m_blocks) {
        // The block's byte count is a signed 32-bit field.
        if (block.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            script::Raise(script::msg::kCountOutOfRange);
        }
        stream.WriteTag(tag[0], tag[1], tag[2], tag[3]);
        stream.WriteUInt32(static_cast<std::uint32_t>(key));
        stream.WriteBlock(block.data(), static_cast<std::int32_t>(block.size()));
    }
}
