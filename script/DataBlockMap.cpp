/*
 * A map exists only while blocks may be held: copies allocate only when the source has entries,
 * Set allocates on first use, and reads go through Blocks, which stands in an empty map for a null
 * one; Write gives one tagged chunk per entry in ascending key order.
 */
#include "script/DataBlockMap.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/ZVStream.h"

#include <cstdint>
#include <limits>
#include <utility>

// A source that is null, or emptied by Remove, leaves the copy null.
DataBlockMap::DataBlockMap(const DataBlockMap& other)
    : m_blocks(other.Empty() ? nullptr : std::make_unique<Map>(*other.m_blocks))
{
}

DataBlockMap& DataBlockMap::operator=(const DataBlockMap& other)
{
    if (this != &other) {
        m_blocks = other.Empty() ? nullptr : std::make_unique<Map>(*other.m_blocks);
    }
    return *this;
}

const DataBlockMap::Map& DataBlockMap::Blocks() const
{
    // The shared empty map lets begin, end and Write run over a null map without allocating.
    static const Map none;
    return m_blocks ? *m_blocks : none;
}

void DataBlockMap::Set(std::int32_t key, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Block block = bytes ? Block(bytes, bytes + size) : Block();
    if (!m_blocks) {
        m_blocks = std::make_unique<Map>();
    }
    (*m_blocks)[key] = std::move(block);
}

bool DataBlockMap::Remove(std::int32_t key)
{
    // Removing the last block keeps the map allocated; Empty still reports true through Size.
    return m_blocks && m_blocks->erase(key) != 0;
}

const DataBlockMap::Block* DataBlockMap::Find(std::int32_t key) const
{
    if (!m_blocks) {
        return nullptr;
    }
    auto it = m_blocks->find(key);
    return it == m_blocks->end() ? nullptr : &it->second;
}

void DataBlockMap::Write(ZVStream& stream, const char (&tag)[5]) const
{
    for (const auto& [key, block] : Blocks()) {
        // The block's byte count is a signed 32-bit field.
        if (block.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            script::Raise(script::msg::kCountOutOfRange);
        }
        stream.WriteTag(tag[0], tag[1], tag[2], tag[3]);
        // The key's bits are written as they are, so -1 goes out as 0xFFFFFFFF.
        stream.WriteUInt32(static_cast<std::uint32_t>(key));
        stream.WriteBlock(block.data(), static_cast<std::int32_t>(block.size()));
    }
}
