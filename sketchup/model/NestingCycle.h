// Whether lists that hold other lists (collections holding groups and
// instances, definitions holding instances) ever hold themselves.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace sk {

// Where the walk came back to a list it was still inside: the `position`th
// child of `parent` is `list`.
struct NestingCycle {
    std::size_t parent = 0;
    std::size_t position = 0;
    std::size_t list = 0;
};

// Walks depth first from every list in order, children in order, without
// recursion so that deep nesting stays off the stack. `children(l)` counts
// l's children; `child(l, k)` names its kth (each below `lists`). Nothing
// when no list holds itself.
std::optional<NestingCycle> FindNestingCycle(std::size_t lists,
                                             const std::function<std::size_t(std::size_t)>& children,
                                             const std::function<std::size_t(std::size_t, std::size_t)>& child);

} // namespace sk
