// zvs-sample: builds a small scene with the script library (parts, meshes,
// colours and a texture whose bitmap it writes first) and saves it as ZVS.
//
//   zvs-sample <output.zvs>
//
// The bitmap goes beside the output file, since the scene refers to it by path.
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"
#include "script/Script.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lowest byte first; 54 written in 4 bytes gives 0x36, 0, 0, 0.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A 24-bit bottom-up BMP of a two-colour checkerboard.
std::vector<std::uint8_t> CheckerBitmap(int side, int cell)
{
    // Rows are padded to a multiple of 4 bytes: side 64 gives 192 with no padding, side 5 gives 15
    // rounded up to 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(side) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(side);
    std::vector<std::uint8_t> bmp;
    bmp.push_back('B');
    bmp.push_back('M');
    // The BMP header fields follow in order. First come the file size (54 header bytes plus
    // pixels), a reserved word, the pixel offset and the info header size. Then width, height,
    // planes, bits per pixel, no compression, image size, the two resolutions and the two palette
    // counts.
    PutLE(bmp, 54 + pixelBytes, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 54, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, static_cast<std::uint32_t>(side), 4);
    PutLE(bmp, static_cast<std::uint32_t>(side), 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, 24, 2);
    PutLE(bmp, 0, 4);
    PutLE(bmp, pixelBytes, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 0, 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // With cell 8 the squares are 8 pixels wide, so a 64-pixel side holds 8 of them.
            const bool light = ((x / cell) + (y / cell)) % 2 == 0;
            // Pixels are stored blue, green, red.
            const std::uint8_t bgr[3] = {light ? std::uint8_t{230} : std::uint8_t{40},
                                         light ? std::uint8_t{230} : std::uint8_t{90},
                                         light ? std::uint8_t{230} : std::uint8_t{160}};
            bmp.insert(bmp.end(), bgr, bgr + 3);
        }
        // Zero bytes fill each row out to rowBytes.
        bmp.resize(bmp.size() + (rowBytes - static_cast<std::uint32_t>(side) * 3), 0);
    }
    return bmp;
}

// Adds one quad (two triangles) with its own four vertices and normals.
void AddQuad(ZVMesh& mesh, const ZVCoord (&corners)[4], const ZVCoord& normal, bool textured)
{
    // Each corner has its own coordinates, so a textured quad shows the whole image once.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}};
    std::uint16_t index[4];
    for (int i = 0; i < 4; ++i) {
        // The vertex index is kept in 16 bits, so a mesh built this way must stay below 65536
        // vertices; a box uses 24.
        index[i] = static_cast<std::uint16_t>(mesh.AddVertex(corners[i].x, corners[i].y, corners[i].z));
        // One normal is added per vertex, so a face can use the vertex index as its normal index.
        mesh.AddNormal(normal.x, normal.y, normal.z);
        if (textured) {
            mesh.AddTexCoord(uv[i][0], uv[i][1]);
        }
    }
    // The diagonal lies inside the quad: edge 3 of the first triangle and
    // edge 1 of the second are hidden.
    const std::uint16_t triangles[2][3] = {{index[0], index[1], index[2]}, {index[2], index[3], index[0]}};
    const std::uint8_t masks[2] = {4, 1};
    for (int t = 0; t < 2; ++t) {
        ZVFace face;
        for (std::uint16_t i : triangles[t]) {
            face.AddVertexIndex(i);
            face.AddNormalIndex(i);
        }
        face.SetEdgeMask(masks[t]);
        mesh.AddFace(face);
    }
}

// Six quads give 24 vertices and 12 triangles, all in the one colour.
ZVMesh MakeBox(float size, std::int16_t color)
{
    ZVMesh mesh;
    mesh.SetName(u"box");
    mesh.SetColorIndex(color);
    const float s = size;
    const ZVCoord sides[6][4] = {
        {{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}},  // bottom
        {{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}},  // top
        {{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}},  // front
        {{s, s, 0}, {0, s, 0}, {0, s, s}, {s, s, s}},  // back
        {{0, s, 0}, {0, 0, 0}, {0, 0, s}, {0, s, s}},  // left
        {{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}},  // right
    };
    const ZVCoord normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        AddQuad(mesh, sides[i], normals[i], false);
    }
    return mesh;
}

// Only "/" is looked for; a path without one gives an empty folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    // An empty argument counts as a usage error. Usage exits with 2, the other failures with 1.
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: zvs-sample <output.zvs>\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string bitmapPath = FolderOf(output) + "zvs_sample_checker.bmp";
    const std::vector<std::uint8_t> bitmap = CheckerBitmap(64, 8);
    const std::u16string bitmapPath16 = platform::FromNativePath(bitmapPath);
    if (!platform::WriteWholeFile(bitmapPath16, bitmap.data(), bitmap.size())) {
        std::fprintf(stderr, "zvs-sample: cannot write %s\n", bitmapPath.c_str());
        return 1;
    }

    ZVScene scene;
    ZVMaterial red;
    red.SetName(u"red");
    red.SetColor1(200, 40, 30);
    red.SetColor2(200, 200, 200);
    // The returned index is what a mesh's colour index refers to.
    const int redIndex = scene.AddColor(&red);
    ZVMaterial glass;  // unnamed: the scene names it
    glass.SetColor1(90, 160, 220);
    glass.SetOpacity(128);
    const int glassIndex = scene.AddColor(&glass);
    ZVTexture checker;
    checker.SetName(u"checker");
    checker.SetFileName(bitmapPath16.c_str());
    // The texture refers to the bitmap by the path written above.
    const int checkerIndex = scene.AddTexture(&checker);

    ZVFrame root;
    root.SetName(u"sample");
    root.m_pmid[0] = -1;

    ZVFrame floor;
    floor.SetName(u"floor");
    floor.m_pmid[0] = -1;
    ZVMesh floorMesh;
    floorMesh.SetName(u"floor");
    floorMesh.SetTextureIndex(static_cast<std::int16_t>(checkerIndex));
    const ZVCoord floorCorners[4] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    AddQuad(floorMesh, floorCorners, ZVCoord(0, 0, 1), true);
    floor.AddShapeCopy(&floorMesh);
    root.AddChildCopy(&floor);

    ZVFrame boxes;
    boxes.SetName(u"boxes");
    boxes.m_pmid[0] = -1;
    const ZVMesh redBox = MakeBox(1.0f, static_cast<std::int16_t>(redIndex));
    boxes.AddShapeCopy(&redBox);
    ZVFrame glassPart;
    glassPart.SetName(u"glass box");
    glassPart.m_pmid[0] = -1;
    // The red box spans 0 to 1 on x, so the half-size glass box at 1.5 stands apart from it.
    glassPart.SetPosition(1.5f, 0.0f, 0.0f);
    ZVMesh glassBox = MakeBox(0.5f, static_cast<std::int16_t>(glassIndex));
    glassBox.SetFlagC(1);
    glassPart.AddShapeCopy(&glassBox);
    boxes.AddChildCopy(&glassPart);
    root.AddChildCopy(&boxes);

    scene.SetRootPart(&root);
    const std::u16string output16 = platform::FromNativePath(output);
    if (!scene.Save(output16.c_str(), 0)) {
        std::fprintf(stderr, "zvs-sample: saving %s failed\n", output.c_str());
        return 1;
    }
    // The file is read back only to report its size; if the read fails, 0 is printed.
    const auto written = platform::ReadWholeFile(output16, UINT64_MAX);
    std::printf("wrote %s (%zu bytes)\n", output.c_str(), written ? written->size() : std::size_t{0});
    std::printf("  parts: sample > floor, boxes > glass box (4)\n");
    // Each quad adds 2 triangles: 2 for the floor and 12 for each box.
    std::printf("  meshes: 3 (floor %zu triangles textured, red box %zu, glass box %zu)\n", floorMesh.GetFaceCount(),
                redBox.GetFaceCount(), glassBox.GetFaceCount());
    // Read from glass after AddColor, which gives the scene's name for the unnamed colour.
    std::printf("  colours: 2 (red, %s)\n", platform::ToUtf8(glass.Name().View()).c_str());
    std::printf("  texture: %s (64x64, 24-bit)\n", bitmapPath.c_str());
    return 0;
}
