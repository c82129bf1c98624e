// Reading a name through a SketchUp string object.
#pragma once

#include "sketchup/api/SketchUpApi.h"

#include <string>

namespace k2x {

// Creates a string, lets `fill` put the text into it and copies it out; the
// string is always released. Empty when any step fails or the text has no
// length.
template <class Fill>
std::u16string ReadSketchUpString(Fill&& fill)
{
    SUStringHandle text{};
    if (SUStringCreate(&text) != SU_OK) {
        return {};
    }
    std::u16string out;
    size_t length = 0;
    if (fill(text) == SU_OK && SUStringGetUTF16Length(text, &length) == SU_OK && length > 0) {
        std::u16string units(length + 1, u'\0');
        size_t copied = 0;
        if (SUStringGetUTF16(text, units.size(), units.data(), &copied) == SU_OK) {
            units.resize(copied < length ? copied : length);
            out = std::move(units);
        }
    }
    SUStringRelease(&text);
    return out;
}

} // namespace k2x
