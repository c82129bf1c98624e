#include "platform/NativePath.h"

#include "platform/ForeignUnits.h"
#include "platform/Utf.h"

namespace platform {

std::u16string FromNativePath(std::string_view bytes)
{
    std::u16string path;
    ConvertText(bytes, path, detail::TakeForeignBytes);
    return path;
}

std::optional<std::string> ToNativePath(std::u16string_view path)
{
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    std::string bytes;
    bool foreign = false;
    const auto put = [&foreign](std::u16string_view text, std::size_t& pos, std::string& out) {
        foreign = true;
        return detail::PutForeignUnit(text, pos, out);
    };
    // Foreign units whose bytes together read as UTF-8 would name the file
    // whose path holds those characters instead.
    if (!ConvertText(path, bytes, put) || (foreign && FromNativePath(bytes) != path)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace platform
