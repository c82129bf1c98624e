/*
 * Test support for converter runs: a ConversionRun writes an sk::Model as a model file into its
 * scratch folder, then runs K2X_Convert, or K2X_ConvertWithOptions when options are given, with
 * that folder as the temporary folder and "out.zvs" as the output. It reads the result back as raw
 * bytes or as a parsed zvs::File. Free helpers build models piece by piece and make tiny BMP and
 * PNG images in memory for textured materials. All calls on one run share the same folder, so
 * Output and Read see whatever the latest conversion left in "out.zvs".
 */
#include "ConversionRun.h"

#include "convert/K2XConvert.h"
#include "platform/Language.h"
#include "platform/Utf.h"
#include "sketchup/tools/ModelJsonWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace convert_test {

std::string TextureMessage()
{
    // Picks the Japanese or the English line by the user's language, with the newline included.
    const std::u16string line = platform::UserReadsJapanese() ? u"テクスチャが取得できませんでした。\n"
                                                              : u"The texture could not be obtained.\n";
#if defined(_WIN32)
    // GetConsoleOutputCP gives 0 when the process has no console; the system ANSI code page is
    // used instead.
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) {
        codePage = ::GetACP();
    }
    // On Windows wchar_t is 16 bits, so the char16_t units can be passed as UTF-16 as they are.
    const auto* units = reinterpret_cast<const wchar_t*>(line.data());
    const int count = static_cast<int>(line.size());
    // Two passes of WideCharToMultiByte: the first, with no buffer, returns the byte count and the
    // second fills a string of exactly that size. Because the length is given explicitly, no
    // terminating null is counted or written.
    std::string bytes(static_cast<std::size_t>(::WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, nullptr,
                                                                     nullptr)),
                      '\0');
    ::WideCharToMultiByte(codePage, 0, units, count, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
#else
    // Elsewhere the expected bytes are plain UTF-8.
    return platform::ToUtf8(line);
#endif
}

std::u16string ConversionRun::TempFolder() const
{
    return platform::FromUtf8(Folder().string()) + u"/";
}

std::u16string ConversionRun::PathOf(const std::string& name) const
{
    return platform::FromUtf8((Folder() / name).string());
}

std::u16string ConversionRun::WriteModel(const sk::Model& model, const std::string& name) const
{
    std::string error;
    const std::string path = (Folder() / name).string();
    // A failed write only records a test failure; the path is still returned, so the caller goes
    // on with a file that may be missing.
    if (!sk::WriteModelJsonFile(model, path, {}, error)) {
        ADD_FAILURE() << "cannot write the model file: " << error;
    }
    return platform::FromUtf8(path);
}

std::int32_t ConversionRun::Convert(const sk::Model& model, const char16_t* partsName)
{
    // The default name "model.json" is used, so each Convert on one run overwrites the previous
    // model file.
    return ConvertFile(WriteModel(model), partsName);
}

std::int32_t ConversionRun::ConvertFile(const std::u16string& modelPath, const char16_t* partsName,
                                        const K2XConvertOptions* options)
{
    const std::u16string temp = TempFolder();
    const std::u16string out = PathOf("out.zvs");
    // A non-null options pointer selects the extended entry point; a null one selects the plain
    // export.
    if (options != nullptr) {
        return K2X_ConvertWithOptions(modelPath.c_str(), temp.c_str(), out.c_str(), partsName, options);
    }
    return K2X_Convert(modelPath.c_str(), temp.c_str(), out.c_str(), partsName);
}

std::vector<std::uint8_t> ConversionRun::Output() const
{
    std::ifstream in(Folder() / "out.zvs", std::ios::binary);
    // Reads the whole file in binary mode; if the file cannot be opened, the stream fails at once
    // and the vector is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

zvs::File ConversionRun::Read() const
{
    zvs::File file;
    std::string error;
    // EXPECT rather than ASSERT, so the test keeps running; after a failure the returned file
    // holds whatever ReadZvsFile left in it.
    EXPECT_TRUE(zvs::ReadZvsFile((Folder() / "out.zvs").string(), file, &error)) << error;
    return file;
}

sk::Model EmptyModel()
{
    sk::Model model;
    // Entry 0 is the entities list the tests fill with top-level faces. One visible layer is added
    // alongside it.
    model.entities.emplace_back();
    model.layers.push_back({u"Layer0", true});
    return model;
}

sk::Index AddColor(sk::Model& model, const std::u16string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   double opacity)
{
    sk::Material material;
    material.name = name;
    material.type = sk::MaterialType::Colored;
    material.red = r;
    material.green = g;
    material.blue = b;
    material.opacity = opacity;
    model.materials.push_back(material);
    // The index is the material's position after the push, so the first material added gets 0.
    return static_cast<sk::Index>(model.materials.size() - 1);
}

sk::Index AddTextured(sk::Model& model, const std::u16string& name, const std::u16string& fileName,
                      std::vector<std::uint8_t> image)
{
    sk::Material material;
    material.name = name;
    material.type = sk::MaterialType::Textured;
    sk::Texture texture;
    texture.fileName = fileName;
    texture.image = std::move(image);
    // Fixed at 3 x 2 pixels whatever image is passed, which matches TinyBmp and TinyPng.
    texture.pixelWidth = 3;
    texture.pixelHeight = 2;
    texture.width = 10;
    texture.height = 10;
    material.texture = std::move(texture);
    model.materials.push_back(std::move(material));
    return static_cast<sk::Index>(model.materials.size() - 1);
}

sk::Face Square(double x, double y)
{
    sk::Face face;
    // The corners run counter-clockwise as seen from +z, which gives the face its +z normal.
    face.outer = {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}};
    return face;
}

sk::Face Triangle()
{
    sk::Face face;
    face.outer = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    return face;
}

sk::Index AddEntities(sk::Model& model)
{
    model.entities.emplace_back();
    return static_cast<sk::Index>(model.entities.size() - 1);
}

sk::Index AddDefinition(sk::Model& model, const std::u16string& name, sk::Index entities)
{
    model.definitions.push_back({name, entities});
    return static_cast<sk::Index>(model.definitions.size() - 1);
}

sk::Transform Translation(double x, double y, double z)
{
    // Translation goes in elements 12 to 14 of the 16-element matrix; Translation(1, 2, 3) sets
    // t[12]=1, t[13]=2 and t[14]=3.
    sk::Transform t = sk::kIdentityTransform;
    t[12] = x;
    t[13] = y;
    t[14] = z;
    return t;
}

namespace {

// Writes the low byte first, as BMP headers need; a count of 2 writes a 16-bit field.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Writes a 32-bit value with the high byte first, as PNG lengths and CRCs need.
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void PngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    PutBe(out, static_cast<std::uint32_t>(data.size()));
    // The PNG CRC covers the type and the data but not the length, so the body is gathered on its
    // own before zlib's crc32 runs over it.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBe(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

} // namespace

std::vector<std::uint8_t> TinyBmp()
{
    // 3 x 2 pixels, 24 bits, rows padded to 12 bytes.
    const std::uint32_t rowBytes = 12, height = 2, pixels = rowBytes * height;
    // A 14-byte file header plus a 40-byte info header put the pixels at offset 54, so the file
    // size is 54 + 24 = 78.
    std::vector<std::uint8_t> out = {'B', 'M'};
    PutLe(out, 54 + pixels, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    // The width is 3 pixels of 3 bytes each, which makes 9 bytes, padded to 12. The positive
    // height marks the rows as stored bottom-up.
    PutLe(out, 3, 4);
    PutLe(out, height, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, pixels, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    // No palette entries and no count of important colours.
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (std::uint32_t i = 0; i < pixels; ++i) {
        // Byte values wrap modulo 256 past i = 12; for example, i = 13 gives 260, which stores as
        // 4.
        out.push_back(static_cast<std::uint8_t>(i * 20));
    }
    return out;
}

namespace {

// An 8-bit RGB (colour type 2) or RGBA (6) PNG of the given rows (each with
// its filter byte).
std::vector<std::uint8_t> RgbPng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& raw,
                                 std::uint8_t colourType = 2)
{
    // The fixed eight-byte PNG signature.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBe(header, width);
    PutBe(header, height);
    // Bit depth 8, then the colour type, then compression, filter method and interlace all set to
    // 0.
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    PngChunk(out, "IHDR", header);
    // compressBound gives the worst-case size; compress then sets size to the real zlib stream
    // length, which IDAT carries. The return code of compress is not checked.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

} // namespace

std::vector<std::uint8_t> TinyPng()
{
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < 2; ++y) {
        // Each row starts with filter byte 0, followed by 3 pixels of 3 channels; the last byte of
        // row 1 is 8*25 + 7 = 207.
        raw.push_back(0);
        for (int x = 0; x < 9; ++x) {
            raw.push_back(static_cast<std::uint8_t>(x * 25 + y * 7));
        }
    }
    return RgbPng(3, 2, raw);
}

std::vector<std::uint8_t> PlainPng(std::uint32_t side)
{
    std::vector<std::uint8_t> raw;
    for (std::uint32_t y = 0; y < side; ++y) {
        raw.push_back(0);
        // side * 3 bytes of 128 per row; for example, side 1000 gives about 3 MB of raw pixels,
        // which compresses to very little.
        raw.insert(raw.end(), static_cast<std::size_t>(side) * 3, 128);
    }
    return RgbPng(side, side, raw);
}

std::vector<std::uint8_t> RgbaPng(std::uint32_t side, std::uint8_t cornerAlpha)
{
    std::vector<std::uint8_t> raw;
    for (std::uint32_t y = 0; y < side; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < side; ++x) {
            // Four bytes per pixel; only the pixel at x = 0, y = 0 gets cornerAlpha.
            raw.insert(raw.end(), {90, 160, 40, x == 0 && y == 0 ? cornerAlpha : std::uint8_t{255}});
        }
    }
    return RgbPng(side, side, raw, 6);
}

std::string Utf8(const std::u16string& text)
{
    return platform::ToUtf8(text);
}

} // namespace convert_test
