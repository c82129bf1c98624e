// Test support: a scratch folder per test, models written as model files into
// it, the converter run on them and the ZVS file read back.
#pragma once

#include "ScratchFolder.h"
#include "ZvsReader.h"
#include "convert/K2XOptions.h"
#include "sketchup/model/Model.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace convert_test {

class ConversionRun {
public:
    const std::filesystem::path& Folder() const { return m_scratch.Path(); }
    // The temporary folder handed to the converter, with a trailing "/".
    std::u16string TempFolder() const;
    std::u16string PathOf(const std::string& name) const;

    // Writes the model as a model file in the folder; returns its path.
    std::u16string WriteModel(const sk::Model& model, const std::string& name = "model.json") const;

    // Converts the model into "out.zvs" with the given parts name (null for
    // none); the result code.
    std::int32_t Convert(const sk::Model& model, const char16_t* partsName = u"SkpParts");
    // Converts a model file written before into "out.zvs"; through the
    // extended export when options are given.
    std::int32_t ConvertFile(const std::u16string& modelPath, const char16_t* partsName = u"P",
                             const K2XConvertOptions* options = nullptr);
    // The bytes of "out.zvs".
    std::vector<std::uint8_t> Output() const;
    // Reads "out.zvs" back; fails the test when it cannot be read.
    zvs::File Read() const;

private:
    test_support::ScratchFolder m_scratch{"trivane-convert-"};
};

// Model building blocks.
sk::Model EmptyModel();
// Adds a material and returns its index.
sk::Index AddColor(sk::Model& model, const std::u16string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   double opacity = 1.0);
sk::Index AddTextured(sk::Model& model, const std::u16string& name, const std::u16string& fileName,
                      std::vector<std::uint8_t> image);
// A square of side 1 inch (4 vertices, 2 triangles) in the z = 0 plane
// facing +z, at (x, y).
sk::Face Square(double x = 0, double y = 0);
// A triangle facing +z.
sk::Face Triangle();
// Adds an entities list and returns its index.
sk::Index AddEntities(sk::Model& model);
sk::Index AddDefinition(sk::Model& model, const std::u16string& name, sk::Index entities);
sk::Transform Translation(double x, double y, double z);

// The converter's texture message line in the user's language, as standard
// output carries it: on Windows in the console's code page (the system's when
// there is no console).
std::string TextureMessage();

// Tiny images: a 3 x 2 24-bit BMP, and a 3 x 2 RGB PNG.
std::vector<std::uint8_t> TinyBmp();
std::vector<std::uint8_t> TinyPng();
// A grey square PNG: a small file that makes a large bitmap.
std::vector<std::uint8_t> PlainPng(std::uint32_t side);
// A green RGBA square PNG whose top left pixel has the given alpha, all
// others opaque.
std::vector<std::uint8_t> RgbaPng(std::uint32_t side, std::uint8_t cornerAlpha);

std::string Utf8(const std::u16string& text);

} // namespace convert_test
