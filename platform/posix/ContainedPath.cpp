#include "platform/ContainedPath.h"

#include "platform/NativePath.h"

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

std::optional<std::string> RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

} // namespace

ContainedPath ResolveInside(std::u16string_view folder, std::u16string_view relative)
{
    ContainedPath result;
    std::u16string base = folder.empty() ? std::u16string(u".") : std::u16string(folder);
    const std::optional<std::string> nativeBase = ToNativePath(base);
    const auto root = nativeBase ? RealPath(*nativeBase) : std::nullopt;
    if (!root || relative.empty()) {
        return result;
    }
    if (base.back() != u'/') {
        base += u'/';
    }
    const std::optional<std::string> nativePath = ToNativePath(base + std::u16string(relative));
    const auto target = nativePath ? RealPath(*nativePath) : std::nullopt;
    if (!target) {
        return result;
    }
    if (*target == *root) {
        return result;
    }
    // "/" as the root holds everything; any other root only what follows it and a slash.
    const std::string prefix = root->back() == '/' ? *root : *root + '/';
    if (target->size() <= prefix.size() || target->compare(0, prefix.size(), prefix) != 0) {
        result.where = Containment::Outside;
        return result;
    }
    result.where = Containment::Inside;
    result.path = FromNativePath(*target);
    return result;
}

} // namespace platform
