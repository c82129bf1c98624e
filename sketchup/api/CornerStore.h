// Storage for the corners of a model's faces: carved out of a few large
// blocks instead of one allocation per face, and freed with the model.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace sk::objects {

class CornerStore {
public:
    // Room for `bytes`, aligned for any object; throws std::bad_alloc.
    void* Allocate(std::size_t bytes);

private:
    static constexpr std::size_t kBlockSize = 1 << 20;

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::size_t m_used = 0;      // bytes taken from the last block
    std::size_t m_capacity = 0;  // size of the last block
};

} // namespace sk::objects
