// Writes a file beside its destination and moves it into place on Commit, so
// a failed write never leaves a partial file and never harms an earlier one.
#pragma once

#include <cstdio>
#include <string>

namespace image {

class ReplacingFile {
public:
    explicit ReplacingFile(std::u16string destination);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the unfinished file when Commit was not reached.
    ~ReplacingFile();

    // The open file, or null when it could not be created.
    std::FILE* Get() const { return m_file; }
    // Closes the file (checking the close) and moves it over the destination.
    bool Commit();

private:
    void Discard();

    std::u16string m_destination;
    std::u16string m_temporary;
    std::FILE* m_file = nullptr;
};

} // namespace image
