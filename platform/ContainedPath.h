// Resolving a relative path that a model file names, so that links cannot
// lead a model to files outside its own folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Containment { Inside, Outside, Missing };

struct ContainedPath {
    Containment where = Containment::Missing;
    // The resolved path (no links left) when Inside.
    std::u16string path;
};

// Resolves `relative` against `folder` (empty for the current folder),
// following every link, and tells whether the file it reaches lies inside the
// resolved folder.
ContainedPath ResolveInside(std::u16string_view folder, std::u16string_view relative);

} // namespace platform
