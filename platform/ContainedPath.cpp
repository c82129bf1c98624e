#include "platform/ContainedPath.h"

#include "platform/Utf.h"

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

std::optional<std::string> RealPath(const std::string& path)
{
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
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
    std::string base = folder.empty() ? std::string(".") : ToUtf8(folder);
    const auto root = RealPath(base);
    if (!root || relative.empty()) {
        return result;
    }
    if (base.back() != '/') {
        base += '/';
    }
    const auto target = RealPath(base + ToUtf8(relative));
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
    result.path = FromUtf8(*target);
    return result;
}

} // namespace platform
