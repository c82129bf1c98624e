// The owned, zero-terminated text behind ZVString (UTF-16) and ZVStringA
// (8-bit). A new string holds only the terminator; an allocation failure
// leaves it without buffer, and such a string reads as empty.
#pragma once

#include "script/TextBuffer.h"

#include <cstddef>
#include <string_view>

template <class Char, class Self>
class ZVBasicString {
public:
    ZVBasicString() : m_buffer(script::EmptyText<Char>()) {}
    ZVBasicString(const ZVBasicString& other) : ZVBasicString() { Assign(other.Derived()); }
    explicit ZVBasicString(const Char* text) : ZVBasicString() { Assign(text); }
    ZVBasicString& operator=(const ZVBasicString& other) { Assign(other.Derived()); return *this; }
    virtual ~ZVBasicString() { script::FreeText(m_buffer); }

    // Copies the source's text; nothing changes for the string itself or a
    // source without buffer.
    Self& Assign(const Self& other)
    {
        const ZVBasicString& source = other;
        if (&source != this && source.m_buffer) {
            Replace(source.m_buffer, source.GetLength());
        }
        return Derived();
    }

    // Copies the text up to its terminator; null gives the empty string (a
    // string that lost its buffer keeps none).
    Self& Assign(const Char* text)
    {
        if (text) {
            Replace(text, script::TextLength(text));
        } else if (m_buffer) {
            Replace(nullptr, 0);
        }
        return Derived();
    }

    // Null only after an allocation failure.
    const Char* GetBuffer() const { return m_buffer; }
    std::size_t GetLength() const { return script::TextLength(m_buffer); }
    std::basic_string_view<Char> View() const { return {m_buffer ? m_buffer : script::EmptyText<Char>(), GetLength()}; }

private:
    Self& Derived() { return static_cast<Self&>(*this); }
    const Self& Derived() const { return static_cast<const Self&>(*this); }

    void Replace(const Char* text, std::size_t length)
    {
        // Copy before freeing: the text may point into this string's own buffer.
        const Char* copy = script::CopyText(text, length);
        script::FreeText(m_buffer);
        m_buffer = copy;
    }

    // Empty strings share one static terminator instead of allocating one.
    const Char* m_buffer;
};
