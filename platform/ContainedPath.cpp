#include "platform/ContainedPath.h"

#include "platform/ContainedPathNative.h"

namespace platform {

ContainedPath ResolveInside(std::u16string_view folder, std::u16string_view relative)
{
    ContainedPath result;
    std::u16string base = folder.empty() ? std::u16string(u".") : std::u16string(folder);
    const std::optional<std::u16string> root = detail::FinalPath(base);
    if (!root || relative.empty()) {
        return result;
    }
    if (!detail::IsPathSeparator(base.back())) {
        base += detail::PathSeparator();
    }
    const std::optional<std::u16string> target = detail::FinalPath(base + std::u16string(relative));
    if (!target || detail::SamePathText(*target, *root)) {
        return result;
    }
    // A root that ends in a separator ("/", a drive's "C:\") holds everything
    // below it; any other only what follows it and a separator.
    const std::u16string prefix = detail::IsPathSeparator(root->back()) ? *root : *root + detail::PathSeparator();
    if (target->size() <= prefix.size() ||
        !detail::SamePathText(std::u16string_view(*target).substr(0, prefix.size()), prefix)) {
        result.where = Containment::Outside;
        return result;
    }
    result.where = Containment::Inside;
    result.path = detail::ShownPath(*target);
    return result;
}

} // namespace platform
