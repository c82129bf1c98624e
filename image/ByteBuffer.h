// A byte vector whose resize leaves the new bytes unset: for image buffers
// that are written in full right after, where zero filling first would cost
// a pass over the memory and its page faults for nothing. Where a buffer is
// not written in full, fill it explicitly (assign(n, 0)).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <new>
#include <vector>

namespace image {

template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }

    // Value-less construction default-initialises: bytes stay as they are.
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

} // namespace image
