// Storage of the zero-terminated texts of ZVString and ZVStringA. Empty texts
// point at one shared static terminator, so default strings cost nothing; so
// do the kind and default name every mesh carries, since a converted model
// holds a mesh per face side.
#pragma once

#include "script/Messages.h"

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

inline constexpr char kMeshKindText[] = "POLY";

template <class Char>
const Char* CommonText();

template <>
inline const char* CommonText<char>()
{
    return kMeshKindText;
}

template <>
inline const char16_t* CommonText<char16_t>()
{
    return msg::kPolygonPatch;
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
    const Char* common = CommonText<Char>();
    if (length == TextLength(common) && std::memcmp(text, common, length * sizeof(Char)) == 0) {
        return common;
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
    if (text != EmptyText<Char>() && text != CommonText<Char>()) {
        delete[] text;
    }
}

} // namespace script
