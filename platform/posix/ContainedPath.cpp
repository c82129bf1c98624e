// realpath follows every link and names the file reached.
#include "platform/ContainedPathNative.h"

#include "platform/NativePath.h"

#include <cstdlib>
#include <memory>

namespace platform::detail {

std::optional<std::u16string> FinalPath(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    if (!native) {
        return std::nullopt;
    }
    // A null buffer makes realpath allocate the result, released here through free; a path that
    // cannot be resolved gives nothing.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native->c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return FromNativePath(resolved.get());
}

bool SamePathText(std::u16string_view a, std::u16string_view b)
{
    // Byte-for-byte comparison, since POSIX names are case-sensitive.
    return a == b;
}

bool IsPathSeparator(char16_t c)
{
    return c == u'/';
}

char16_t PathSeparator()
{
    return u'/';
}

std::u16string ShownPath(std::u16string resolved)
{
    // Resolved paths need no reshaping here.
    return resolved;
}

} // namespace platform::detail
