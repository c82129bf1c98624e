// A read-only ZIP archive held in memory (libzip underneath), with size limits
// on every entry read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace sk::skp {

class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The bytes must outlive the archive.
    bool Open(const std::uint8_t* data, std::size_t size, std::string& error);
    bool Has(const std::string& name) const;
    const std::vector<std::string>& Names() const { return names_; }
    // Reads a whole entry of at most `limit` bytes.
    bool Read(const std::string& name, std::size_t limit, std::vector<std::uint8_t>& out, std::string& error) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> archive_;
    std::vector<std::string> names_;
};

} // namespace sk::skp
