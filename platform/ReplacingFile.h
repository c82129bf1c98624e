// Writes a file in place of a destination so that a failed or interrupted
// write never harms the earlier file and never leaves a partial one: the bytes
// go to a temporary file beside the destination, which Commit moves over it
// in one step.
//
// A destination that is a symbolic link is written through: the file it
// leads to (also along a chain of links, or where a dangling link points) is
// replaced and the link stays. A destination that exists and is not a regular
// file (a device, a FIFO) is written into directly. A replaced file keeps its
// permission bits; a new one gets those of a plain fopen. Hard links to the
// destination are not kept, since the file is replaced rather than rewritten.
// Windows follows the same rules with its own links, devices and attributes
// (platform/win/ReplacingFile.cpp); a read-only file is refused there.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace platform {

class ReplacingFile {
public:
    enum class Sync {
        No,
        // The bytes are on the disk before they replace anything, so a crash
        // cannot leave an empty file where the earlier one was.
        Yes,
    };

    explicit ReplacingFile(std::u16string_view destination);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Discards the file when Commit was not reached.
    ~ReplacingFile();

    // The file to write, open for binary writing; null when it could not be
    // created (the destination is then untouched).
    std::FILE* Get() const;

    // Closes the file, checking every write, and puts it in place of the
    // destination. On failure nothing of it remains and the destination is
    // as it was (a device or FIFO written directly has taken what it took).
    bool Commit(Sync sync = Sync::No);

    // Drops what was written; the destination stays as it was.
    void Discard();

private:
    struct Native;
    std::unique_ptr<Native> m_native;
};

} // namespace platform
