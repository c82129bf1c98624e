// What ReplacingFile.cpp asks of the system: looking at the destination,
// creating, moving and removing the temporary file, and random bits for its
// name. posix/ReplacingFile.cpp and win/ReplacingFile.cpp define it.
#pragma once

#include "platform/FileSystemNative.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// The folder the temporary file goes in (the folder of the file the
// destination reaches) and what it takes from the file it replaces; each
// system's own.
struct ReplaceSite;
struct ReplaceSiteCloser {
    void operator()(ReplaceSite* site) const;
};
using ReplaceSitePtr = std::unique_ptr<ReplaceSite, ReplaceSiteCloser>;

// What a destination asks for: written into as it is (`direct`: a device, a
// FIFO), replaced through a temporary file (`site`), or neither (refused).
struct ReplacePlan {
    std::FILE* direct = nullptr;
    ReplaceSitePtr site;
    // The file that Commit creates or replaces, as an observer hears of it.
    std::u16string target;
    bool replaces = false; // the target exists
};

ReplacePlan PlanReplacement(std::u16string_view destination);

// Creates the temporary file `name` in the site's folder exclusively, open
// for binary writing as `file`. Taken when the name exists; Failed leaves no
// file behind.
Creation CreateTemporary(const ReplaceSite& site, const std::string& name, std::FILE*& file);

// The temporary file's path, as an observer hears of it.
std::u16string TemporaryPath(const ReplaceSite& site, const std::string& name);

// Removes the temporary file `name`. An interruption's handler calls it too,
// so it only does what a signal handler may.
void RemoveTemporary(const ReplaceSite& site, const char* name);

// Moves the temporary file over the target in one step; with `sync` the
// move itself reaches the disk where the system tells it apart.
bool MoveIntoPlace(const ReplaceSite& site, const std::string& name, bool sync);

// Random bits from the system's source; nothing when it gives none.
std::optional<std::uint64_t> SystemRandomBits();
// Bits that tell this moment and this process from others, for when the
// system's source fails.
std::uint64_t MomentBits();

} // namespace platform::detail
