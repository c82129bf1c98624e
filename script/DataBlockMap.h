// Keyed byte blocks that travel with parts, shapes, texture parameters and
// colours: keys unique, iterated in ascending signed order, bytes owned.
//
// Nearly every map stays empty, and a converted model has a shape per face
// side: the map is only allocated for its first block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ZVStream;

class DataBlockMap {
public:
    using Block = std::vector<std::uint8_t>;

    DataBlockMap() = default;
    DataBlockMap(const DataBlockMap& other);
    DataBlockMap& operator=(const DataBlockMap& other);
    DataBlockMap(DataBlockMap&&) noexcept = default;
    DataBlockMap& operator=(DataBlockMap&&) noexcept = default;
    ~DataBlockMap() = default;

    // Replaces the block of `key`; null data gives an empty block.
    void Set(std::int32_t key, const void* data, std::size_t size);
    bool Remove(std::int32_t key);
    void Clear() { m_blocks.reset(); }
    const Block* Find(std::int32_t key) const;
    std::size_t Size() const { return m_blocks ? m_blocks->size() : 0; }
    bool Empty() const { return Size() == 0; }

    auto begin() const { return Blocks().begin(); }
    auto end() const { return Blocks().end(); }

    // One chunk per entry: the tag, the key as 32 bits, the block. A block
    // larger than a signed 32-bit size raises the count message.
    void Write(ZVStream& stream, const char (&tag)[5]) const;

private:
    using Map = std::map<std::int32_t, Block>;

    const Map& Blocks() const;

    std::unique_ptr<Map> m_blocks;  // null while empty
};
