// Storage of the zero-terminated texts of ZVString and ZVStringA. Empty texts
// point at one shared static terminator, so default strings cost nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

namespace script {

template <class Char>
const Char* EmptyText()
{
    static const Char terminator = 0;
    return &terminator;
}

template <class Char>
std::size_t TextLength(const Char* text)
{
    std::size_t n = 0;
    if (text) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

// A new zero-terminated copy; null when the allocation fails.
template <class Char>
const Char* CopyText(const Char* text, std::size_t length)
{
    if (length == 0) {
        return EmptyText<Char>();
    }
    Char* copy = new (std::nothrow) Char[length + 1];
    if (copy) {
        std::memcpy(copy, text, length * sizeof(Char));
        copy[length] = 0;
    }
    return copy;
}

template <class Char>
void FreeText(const Char* text)
{
    if (text != EmptyText<Char>()) {
        delete[] text;
    }
}

} // namespace script
