// A read-only ZIP archive held in memory (libzip underneath), with size limits
// on every entry read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // The same into storage left uninitialised until the entry fills it:
    // model.dat runs to hundreds of megabytes, zeroing it first costs.
    struct Bytes {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size = 0;
    };
    bool Read(const std::string& name, std::size_t limit, Bytes& out, std::string& error) const;

private:
    // Reads the entry into the storage `place` gives for its declared size.
    bool ReadInto(const std::string& name, std::size_t limit, const std::function<std::uint8_t*(std::size_t)>& place,
                  std::string& error) const;

    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> archive_;
    std::vector<std::string> names_;
};

} // namespace sk::skp
