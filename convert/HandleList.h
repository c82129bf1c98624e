// Reading the handles of one kind from an entities list.
#pragma once

#include "sketchup/model/ModelLimits.h"
#include "sketchup/api/SketchUpApi.h"

#include <vector>

namespace k2x {

// All handles of one kind; `complete` only when the list call reported exactly
// the count.
template <class Handle, class Count, class Get>
std::vector<Handle> ReadHandles(SUEntitiesHandle entities, Count count, Get get, bool& complete)
{
    complete = false;
    size_t n = 0;
    if (count(entities, &n) != SU_OK || n == 0 || n > sk::ModelLimits::kMaxElements) {
        return {};
    }
    std::vector<Handle> items(n);
    size_t got = 0;
    if (get(entities, n, items.data(), &got) != SU_OK || got != n) {
        return {};
    }
    complete = true;
    return items;
}

} // namespace k2x
