// A bounded reader of whole ZVS files into plain structs, for tests: round
// trips of the script library and end-to-end checks of converted files.
//
// Every read compares the bytes left with the bytes needed, so a truncated or
// damaged file gives an error message, never a crash. Records this system
// never writes (lights, viewpoints, guide paths, shapes other than "POLY") are
// reported as unsupported. The face record does not say whether it carries
// normal indices; the reader takes them to be present exactly when the mesh
// has normals, as in every mesh the converter writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zvs {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct DataBlock {
    std::int32_t key = 0;
    std::vector<std::uint8_t> bytes;
};

struct TextureParams {
    char mappingType = 0;
    // The parametric fields, present when the mapping type is not 'D'.
    char code1 = 0;
    char code2 = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    char modeMark = 0;
    char alphaMark = 0;
    char code3 = 0;
    float value3 = 0.0f;
    float value4 = 0.0f;  // not in partial wraps
    float value5 = 0.0f;  // not in partial wraps
    std::vector<DataBlock> blocks;  // "TXDV"; not in partial wraps
};

struct PartialWrap {
    std::u16string textureFile;
    std::int16_t number = 0;
    TextureParams params;
};

struct Face {
    std::vector<std::uint16_t> vertexIndices;
    std::vector<std::uint16_t> normalIndices;  // empty or one per vertex index
    std::uint8_t edgeMask = 0;
};

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

struct Mesh {
    std::string kind;  // the four tag characters, e.g. "POLY"
    std::u16string name;
    Vec3 position, rotation, scale;
    std::int16_t colorIndex = -1;
    std::int16_t textureIndex = -1;  // -2 when partial wraps follow
    std::optional<TextureParams> textureParams;  // when textureIndex >= 0
    std::vector<PartialWrap> partialWraps;
    std::optional<std::array<std::uint16_t, 3>> locks;  // "LCKS" values as written
    std::vector<DataBlock> shapeBlocks;  // "SHDV"
    std::vector<Vec3> vertices;
    std::vector<TexCoord> texCoords;  // one per vertex when the mesh is textured
    std::vector<Vec3> normals;
    std::vector<Face> faces;
    char flagC = 0;
    char flagS = 0;
};

struct ActionParam {
    float value = 0.0f;
    Vec3 position, rotation, scale;
};

struct Action {
    std::int16_t value1 = 0;
    std::uint16_t value2 = 0;
    std::vector<ActionParam> params;
    std::array<std::u16string, 4> texts;  // numbers 10 to 13
};

struct Part {
    std::u16string name;
    Vec3 position, rotation, scale;
    bool hidden = false;  // "SHWP" present
    std::optional<std::array<std::uint16_t, 3>> locks;  // "LCKP" values as written
    bool layered = false;  // "LYRL" present
    std::optional<std::array<std::vector<float>, 3>> grdp;
    std::int32_t pmid[2] = {0, 0};
    std::int32_t tcdn = 0;
    std::int32_t ptpl = 0;
    std::vector<DataBlock> dataBlocks;  // "DVBL"
    std::int32_t envm[4] = {0, 0, 0, 0};
    std::vector<Mesh> shapes;
    std::optional<std::array<std::vector<std::uint16_t>, 2>> sprm;
    std::optional<Action> action;
    std::vector<Part> children;
};

struct Color {
    std::u16string name;
    std::array<std::uint8_t, 14> values{};  // four RGB triples, opacity, extra
    std::vector<DataBlock> blocks;  // "CLDV"
};

struct Sensor {
    std::u16string name;
    Vec3 position, scale;
    std::int16_t value = 0;
};

struct File {
    std::int32_t formatNumber = 0;
    std::uint16_t unit = 0;
    std::vector<Color> colors;
    std::vector<std::u16string> textures;  // file paths
    std::vector<Part> parts;  // the root part first
    std::vector<std::u16string> backgrounds;
    std::vector<Sensor> sensors;
    std::optional<std::array<std::vector<float>, 3>> grdw;
    std::optional<float> gint;
    std::optional<std::array<float, 3>> thck;
    std::int32_t envm[4] = {0, 0, 0, 0};
};

// Limits against hostile input.
inline constexpr int kMaxPartDepth = 256;

// Parses a whole file; on failure returns false and says why (with the byte
// offset) in `error` when given.
bool ReadZvs(std::span<const std::uint8_t> bytes, File& file, std::string* error = nullptr);

// Reads the file at `path` (UTF-8) and parses it.
bool ReadZvsFile(const std::string& path, File& file, std::string* error = nullptr);

// Counts over the whole part tree.
std::size_t CountParts(const File& file);
std::size_t CountMeshes(const File& file);
std::size_t CountTriangles(const File& file);

// Area of the triangles (square metres, the part positions being identity as
// the converter writes them); a triangle repeated at the same corners in the
// opposite turn (the other side of a face) counts once; so does a face where
// two solids touch.
double OneSideArea(const File& file);

} // namespace zvs
