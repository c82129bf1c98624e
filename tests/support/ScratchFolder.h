// A new, empty folder under the system's temporary folder, removed with
// everything in it when the object goes. It is created exclusively, so tests
// running side by side never share one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "trivane-test-");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Path(const std::string& name) const { return m_path / name; }
    // The same as UTF-16, the form the converter's code takes.
    std::u16string U16(const std::string& name) const;

    // Writes a file (and the folders above it); its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path m_path;
};

} // namespace test_support
