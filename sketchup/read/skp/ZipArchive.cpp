/*
 * Opens a ZIP image held in caller-owned memory through libzip and reads whole entries out of it
 * under a size cap. Open wraps the bytes in a read-only buffer source, opens the archive on it and
 * caches every entry name, so Has and Names make no libzip calls. Both Read overloads hand
 * ReadInto a callback that allocates storage only after the entry's declared size has passed the
 * limit. ReadInto streams the entry into that storage and then asks for one byte more, so a wrong
 * declared size or a bad checksum shows up as an error. On failure each overload resets its output
 * to empty.
 */
#include "sketchup/read/skp/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace sk::skp {

namespace {
// Upper bound on the entry count Open accepts; it bounds the name cache built from the central
// directory.
constexpr zip_int64_t kMaxEntries = 100000;
}

void ZipArchive::Closer::operator()(zip* archive) const
{
    // The archive is only ever opened read-only, so discarding it rather than closing it loses
    // nothing.
    zip_discard(archive);
}

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;

bool ZipArchive::Open(const std::uint8_t* data, std::size_t size, std::string& error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    // The freep argument of 0 leaves the buffer owned by the caller: libzip never frees it, which
    // is why the bytes must outlive this object.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &zerror);
    if (!source) {
        error = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        return false;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zerror);
    if (!archive) {
        error = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        // When the open fails, the source still belongs to this code and must be freed here; after
        // a successful open the archive owns it.
        zip_source_free(source);
        return false;
    }
    zip_error_fini(&zerror);
    // The handle passes to archive_ before the entry check, so the destructor discards it even
    // when Open then reports too many entries.
    archive_.reset(archive);
    // zip_get_num_entries gives -1 on error, which the count < 0 test catches.
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > kMaxEntries) {
        error = "too many entries";
        return false;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        // Names are taken raw to match the ZIP_FL_ENC_RAW lookup in ReadInto; a name libzip cannot
        // give is stored empty, so positions in names_ still line up with entry numbers.
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.emplace_back(name ? name : "");
    }
    return true;
}

bool ZipArchive::Has(const std::string& name) const
{
    // A linear scan over the cached names, so the answer follows names_ exactly, duplicates
    // included.
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool ZipArchive::Read(const std::string& name, std::size_t limit, std::vector<std::uint8_t>& out,
                      std::string& error) const
{
    const bool ok = ReadInto(
        name, limit,
        [&out](std::size_t size) {
            // resize value-initialises the new bytes before zip_fread overwrites them; the Bytes
            // overload skips that cost.
            out.resize(size);
            return out.data();
        },
        error);
    if (!ok) {
        // Partly filled storage is dropped, so a failed read never leaves half an entry in out.
        out.clear();
    }
    return ok;
}

bool ZipArchive::Read(const std::string& name, std::size_t limit, Bytes& out, std::string& error) const
{
    const bool ok = ReadInto(
        name, limit,
        [&out](std::size_t size) {
            // make_unique_for_overwrite default-initialises, so the bytes stay indeterminate until
            // zip_fread writes them.
            out.data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            out.size = size;
            return out.data.get();
        },
        error);
    if (!ok) {
        out = {};
    }
    return ok;
}

bool ZipArchive::ReadInto(const std::string& name, std::size_t limit,
                          const std::function<std::uint8_t*(std::size_t)>& place, std::string& error) const
{
    zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        error = "entry not in the archive";
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The storage is sized from the stat record, so an entry whose size libzip does not report is
    // refused.
    if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = "entry cannot be examined";
        return false;
    }
    // The check uses the declared uncompressed size and comes before any allocation, so limit caps
    // memory even for an entry that compresses very well.
    if (st.size > limit) {
        error = "entry of " + std::to_string(st.size) + " bytes is too large";
        return false;
    }
    const auto size = static_cast<std::size_t>(st.size);
    std::uint8_t* out = place(size);  // before the file is open: it may throw
    zip_file_t* file = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        error = zip_strerror(archive_.get());
        return false;
    }
    std::size_t got = 0;
    zip_int64_t n = 0;
    // zip_fread may return fewer bytes than asked for; the loop keeps going until the declared
    // size is filled, and stops on 0 (end of data) or a negative error.
    while (got < size) {
        n = zip_fread(file, out + got, size - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Reading one byte more checks the declared size and, at the end, the CRC.
    std::uint8_t extra;
    if (got == size) {
        n = zip_fread(file, &extra, 1);
    }
    // Success needs the full declared size and also a clean end, with the extra read returning 0.
    // Example: declared 100, 100 bytes read, extra read returns 1, so the message says the entry
    // holds more.
    const bool ok = got == size && n == 0;
    if (!ok) {
        error = "entry is damaged: ";
        if (n < 0) {
            // A negative read whose file error is still ZIP_ER_OK gets a generic message in place
            // of libzip's text.
            const bool told = zip_error_code_zip(zip_file_get_error(file)) != ZIP_ER_OK;
            error += told ? zip_file_strerror(file) : "it cannot be unpacked";
        } else if (got < size) {
            error += "it ends after " + std::to_string(got) + " of its declared " + std::to_string(size) + " bytes";
        } else {
            error += "it holds more than its declared " + std::to_string(size) + " bytes";
        }
    }
    zip_fclose(file);
    return ok;
}

} // namespace sk::skp
