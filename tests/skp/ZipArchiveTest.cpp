// A damaged archive entry is refused with what was wrong with it.
#include "sketchup/read/skp/ZipArchive.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds in memory a zip whose one entry, model.dat, holds data with the given compression method,
// and returns the archive's bytes.
std::vector<std::uint8_t> OneEntryZip(const std::string& data, zip_int32_t method)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Kept so the buffer source outlives zip_close, which writes the finished archive into it and
    // would otherwise free it.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // With freep 0 libzip does not take ownership; it reads the string at zip_close, so data must
    // live until then.
    zip_source_t* entry = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, "model.dat", entry, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0);
    zip_close(archive);
    // Reopened after zip_close; seeking to the end gives the archive's length before it is read
    // from the start.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// Offset of a field of the (only) central directory record.
std::size_t CentralField(const std::vector<std::uint8_t>& zip, std::size_t field)
{
    // PK\1\2 is the zip central directory record signature; with one entry the first match is its
    // record, and 0 means none was found.
    for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
        if (std::memcmp(&zip[i], "PK\1\2", 4) == 0) {
            return i + field;
        }
    }
    return 0;
}

// Offset 24 follows 4 signature bytes, 2 + 2 version bytes, 2 flag bytes, 2 method bytes, 2 + 2
// time and date bytes, a 4-byte CRC and a 4-byte compressed size.
constexpr std::size_t kStoredSize = 24;  // uncompressed size in the central record

TEST(ZipArchive, DamagedEntrySaysWhatIsWrong)
{
    // Letters a to j in a repeating order, index times 7 modulo 10, so each byte is printable and
    // the text is known.
    std::string data(1000, ' ');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>('a' + i * 7 % 10);
    }
    struct Case {
        const char* name;
        zip_int32_t method;
        int sizeChange;   // added to the declared size
        bool flipData;
        const char* reason;
    };
    const Case cases[] = {
        {"intact", ZIP_CM_STORE, 0, false, nullptr},
        {"stored bytes changed", ZIP_CM_STORE, 0, true, "entry is damaged: CRC error"},
        {"more bytes than declared", ZIP_CM_STORE, -1, false, "entry is damaged: it holds more than its declared 999 bytes"},
        {"fewer bytes than declared", ZIP_CM_DEFLATE, +1, false,
         "entry is damaged: it ends after 1000 of its declared 1001 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto zip = OneEntryZip(data, c.method);
        const std::size_t size = CentralField(zip, kStoredSize);
        ASSERT_NE(size, 0u);
        // Only the low byte of the little-endian size changes: 1000 is 0x03E8, so -1 gives 0xE7
        // (999) and +1 gives 0xE9 (1001), with no carry.
        zip[size] = static_cast<std::uint8_t>(zip[size] + c.sizeChange);
        if (c.flipData) {
            // The local header has 30 fixed bytes and then the 9-byte name; with no extra field,
            // offset 44 is the sixth stored byte.
            zip[30 + std::strlen("model.dat") + 5] ^= 0x55;  // inside the stored bytes
        }
        sk::skp::ZipArchive archive;
        std::string error;
        ASSERT_TRUE(archive.Open(zip.data(), zip.size(), error)) << error;
        std::vector<std::uint8_t> out;
        // Read must succeed exactly in the intact case, and a refused read must leave out empty.
        EXPECT_EQ(archive.Read("model.dat", 1 << 20, out, error), c.reason == nullptr);
        if (c.reason) {
            EXPECT_EQ(error, c.reason);
            EXPECT_TRUE(out.empty());
        } else {
            EXPECT_EQ(std::string(out.begin(), out.end()), data);
        }
    }
}

} // namespace
