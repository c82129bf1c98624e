// An optional value kept on the heap: absent, it costs one pointer. For large
// values that most elements of a big model lack (a face side's explicit
// texture placement). Copies are deep, like std::optional.
#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace sk {

template <typename T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(const T& value) : m_value(std::make_unique<T>(value)) {}
    HeapOptional(const std::optional<T>& value)
    {
        if (value) {
            m_value = std::make_unique<T>(*value);
        }
    }
    HeapOptional(const HeapOptional& other)
    {
        if (other.m_value) {
            m_value = std::make_unique<T>(*other.m_value);
        }
    }
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other) {
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        }
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    ~HeapOptional() = default;

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    T* operator->() { return m_value.get(); }
    void reset() { m_value.reset(); }

private:
    std::unique_ptr<T> m_value;
};

} // namespace sk
