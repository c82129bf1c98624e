/*
 * Creates a uniquely named folder under the temporary folder on construction and deletes it with
 * its contents on destruction; the helpers build and write paths inside it.
 */
#include "ScratchFolder.h"

#include "platform/NativePath.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace test_support {

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    // Two random_device draws seed the generator, so processes started together pick different
    // names.
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / (prefix + std::to_string(random() % 1000000000));
        std::error_code error;
        // create_directory returns false with no error when the name exists, and another number is
        // tried. A real error stops the loop, and the constructor throws.
        if (std::filesystem::create_directory(candidate, error)) {
            // owner_all lets only the owner read, write or enter the folder; a failure here is not
            // acted on.
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
            m_path = candidate;
            return;
        }
        if (error) {
            break;
        }
    }
    throw std::runtime_error("cannot create a scratch folder in " + base.string());
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Errors are ignored, so the destructor does not throw.
    std::filesystem::remove_all(m_path, ignored);
}

std::u16string ScratchFolder::U16(const std::string& name) const
{
    return platform::FromNativePath(Path(name).native());
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const
{
    const std::filesystem::path path = Path(name);
    // Parent folders are created first. A bare name has the scratch folder itself as its parent,
    // which already exists.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string ScratchFolder::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    return Write(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace test_support
