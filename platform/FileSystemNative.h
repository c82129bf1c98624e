// What FileSystem.cpp asks of the system; posix/FileSystem.cpp and
// win/FileSystem.cpp define it beside their other file functions.
#pragma once

#include <string_view>

namespace platform::detail {

enum class Creation { Created, Taken, Failed };

// Creates `path` as a new empty file and closes it; Taken when the name
// exists, so that no existing file is ever opened.
Creation CreateNewFile(std::u16string_view path);

} // namespace platform::detail
