// libFuzzer harness of the 2021+ record tree: the input becomes model.dat of
// a real file's archive (its other entries kept, everything stored without
// compression), so mutations reach the records instead of failing the
// archive's checksums. The file is named by TRIVANE_SKP_SEED.
#include "ModelReferences.h"

#include "sketchup/read/skp/SkpHeader.h"
#include "sketchup/read/skp/SkpReader.h"
#include "sketchup/read/skp/ZipArchive.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the harness keeps of the seed file, so that each input can be wrapped into a fresh archive
// with the seed's other entries around it.
struct Seed {
    std::vector<std::uint8_t> opening;  // the .skp header before the archive
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;  // all but model.dat
    std::vector<std::uint8_t> modelDat;
};

// Exits the process when the variable is unset or the file is not a 2021+ container whose archive
// opens, since no input could be tested then.
Seed LoadSeed()
{
    const char* path = std::getenv("TRIVANE_SKP_SEED");
    if (path == nullptr) {
        std::fprintf(stderr, "set TRIVANE_SKP_SEED to a .skp file saved by SketchUp 2021 or later\n");
        std::exit(1);
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses make this a vector built from the stream rather than a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const sk::skp::SkpHeader header = sk::skp::ReadSkpHeader(bytes.data(), bytes.size());
    sk::skp::ZipArchive zip;
    std::string error;
    if (header.container != sk::skp::SkpContainer::Modern ||
        !zip.Open(bytes.data() + header.body, bytes.size() - header.body, error)) {
        std::fprintf(stderr, "%s: not a readable 2021+ file\n", path);
        std::exit(1);
    }
    Seed seed;
    // Bytes before header.body are the .skp header, copied unchanged in front of every rebuilt
    // archive.
    seed.opening.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header.body));
    for (const std::string& name : zip.Names()) {
        std::vector<std::uint8_t> data;
        // Entries over 1 GiB, or that fail to read, are left out of the seed rather than stopping
        // the run.
        if (!zip.Read(name, 1u << 30, data, error)) {
            continue;
        }
        if (name == "model.dat") {
            seed.modelDat = std::move(data);
        } else {
            seed.entries.emplace_back(name, std::move(data));
        }
    }
    return seed;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, as all ZIP fields are little-endian: 0x04034b50 lands as the bytes 50 4b 03 04.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A ZIP archive of stored entries appended to `out`; offsets count from
// where the archive starts.
void WriteStoredZip(const std::vector<std::pair<std::string, const std::vector<std::uint8_t>*>>& entries,
                    std::vector<std::uint8_t>& out)
{
    // Entry and central directory offsets are relative to this point, so the header bytes already
    // in `out` do not shift them.
    const std::size_t start = out.size();
    std::vector<std::uint8_t> central;
    for (const auto& [name, data] : entries) {
        // zlib's CRC-32 over the whole entry, started from 0; the local header and the central
        // record both carry it.
        const auto crc = static_cast<std::uint32_t>(crc32(0, data->data(), static_cast<uInt>(data->size())));
        const auto size = static_cast<std::uint32_t>(data->size());
        const auto offset = static_cast<std::uint32_t>(out.size() - start);
        Put32(out, 0x04034b50);
        // Version 2.0 needed, and method 0 stores the bytes as they are, so the compressed and
        // uncompressed sizes written below are equal.
        Put16(out, 20);
        Put16(out, 0);  // flags
        Put16(out, 0);  // stored
        Put32(out, 0);  // time and date
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<std::uint32_t>(name.size()));
        Put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data->begin(), data->end());

        // Each central record repeats its local header's fields and adds that header's offset; the
        // records collect here and are written after all entry data.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<std::uint32_t>(name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size() - start);
    out.insert(out.end(), central.begin(), central.end());
    // End of central directory: disk numbers 0, the entry count twice, then the directory's size
    // and offset, and a zero-length comment.
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
}

std::vector<std::uint8_t> FileWith(const Seed& seed, const std::vector<std::uint8_t>& modelDat)
{
    std::vector<std::pair<std::string, const std::vector<std::uint8_t>*>> entries;
    // model.dat goes first, then the seed's other entries in the order the seed read them; the
    // pairs only point at the caller's buffers, which outlive the write.
    entries.emplace_back("model.dat", &modelDat);
    for (const auto& [name, bytes] : seed.entries) {
        entries.emplace_back(name, &bytes);
    }
    std::vector<std::uint8_t> file = seed.opening;
    WriteStoredZip(entries, file);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The rebuilt archive must read like the original, or every input would
    // be refused for the wrong reason.
    Seed seed = LoadSeed();
    // The seed's own model.dat goes through the same rebuild that every input will get.
    const std::vector<std::uint8_t> file = FileWith(seed, seed.modelDat);
    sk::Model model;
    std::string error;
    if (!sk::skp::ReadSkp(file.data(), file.size(), model, error)) {
        std::fprintf(stderr, "the seed file rebuilt does not read: %s\n", error.c_str());
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Loaded on the first input; the copy read by LLVMFuzzerInitialize is not kept, so the seed
    // file is read twice per process.
    static const Seed seed = LoadSeed();
    // The input is copied whole and becomes the new model.dat.
    const std::vector<std::uint8_t> file = FileWith(seed, std::vector<std::uint8_t>(data, data + size));

    sk::Model model;
    std::string error;
    if (sk::skp::ReadSkp(file.data(), file.size(), model, error)) {
        // A model that reads must have every reference in range; a refusal must come with an error
        // text.
        if (!test_support::CheckReferences(model).empty()) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
