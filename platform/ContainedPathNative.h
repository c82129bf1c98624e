// What ContainedPath.cpp asks of the system: how it resolves a path and
// compares and shows the result. posix/ContainedPath.cpp and
// win/ContainedPath.cpp define it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// The path of the file or folder `path` reaches, every link followed and
// nothing left to resolve; nothing when it does not exist (Windows: or is
// not on a disk).
std::optional<std::u16string> FinalPath(std::u16string_view path);

// Whether two resolved paths name the same place by their text (Windows:
// letters compare without regard to case).
bool SamePathText(std::u16string_view a, std::u16string_view b);

bool IsPathSeparator(char16_t c);
// The separator a path is joined with.
char16_t PathSeparator();

// A resolved path as the caller gets it back.
std::u16string ShownPath(std::u16string resolved);

} // namespace platform::detail
