// How each system carries the parts of a file name that are not text, for
// NativePath.cpp: bytes that are not UTF-8 on the way in, UTF-16 units that
// are not text on the way out. posix/NativePath.cpp and win/NativePath.cpp
// define them.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// Appends what stands for the bytes at bytes[pos], which begin no valid
// UTF-8 sequence, and moves pos past them.
bool TakeForeignBytes(std::string_view bytes, std::size_t& pos, std::u16string& path);

// Appends the bytes for the unpaired surrogate at path[pos] and moves pos
// past it; false when no file name holds it.
bool PutForeignUnit(std::u16string_view path, std::size_t& pos, std::string& bytes);

} // namespace platform::detail
