// Keyed byte blocks that travel with parts, shapes, texture parameters and
// colours: keys unique, iterated in ascending signed order, bytes owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class ZVStream;

class DataBlockMap {
public:
    using Block = std::vector<std::uint8_t>;

    // Replaces the block of `key`; null data gives an empty block.
    void Set(std::int32_t key, const void* data, std::size_t size);
    bool Remove(std::int32_t key);
    void Clear() { m_blocks.clear(); }
    const Block* Find(std::int32_t key) const;
    std::size_t Size() const { return m_blocks.size(); }
    bool Empty() const { return m_blocks.empty(); }

    auto begin() const { return m_blocks.begin(); }
    auto end() const { return m_blocks.end(); }

    // One chunk per entry: the tag, the key as 32 bits, the block. A block
    // larger than a signed 32-bit size raises the count message.
    void Write(ZVStream& stream, const char (&tag)[5]) const;

private:
    std::map<std::int32_t, Block> m_blocks;
};
