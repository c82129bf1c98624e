/*
 * Parses a whole ZVS image into the plain structs from ZvsReader.h. A Cursor checks the bytes left
 * before every read and throws ReadError, which only ReadZvs catches, so the caller's File is
 * replaced only after a full parse. ReadFile reads the sections in a fixed order: format number,
 * SHAP/UNIT, optional colours and textures, the part tree (ReadPart recursing, with ReadShape and
 * ReadAction), trailing sections, then ENVM and EXIT with nothing after it. Optional sections are
 * detected by peeking at their four-byte tag. The counting helpers walk the part tree with a
 * per-part callback, and OneSideArea sums triangle areas, pairing each back face with an earlier
 * front face.
 */
#include "ZvsReader.h"

#include "PathText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>

namespace zvs {
namespace {

// A distinct type, so ReadZvs turns only parse failures into an error string; other exceptions,
// such as std::out_of_range from OneSideArea, still propagate.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads little-endian values from a span it does not own, so the bytes must outlive it. The offset
// moves only after Need succeeds, so it never passes the end.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Offset() const { return m_offset; }
    std::size_t Left() const { return m_bytes.size() - m_offset; }

    void Need(std::size_t count) const
    {
        // The count is compared against Left() rather than added to the offset, so a huge count
        // cannot wrap around and pass the check.
        if (count > Left()) {
            Fail("truncated: " + std::to_string(count) + " bytes needed, " + std::to_string(Left()) + " left");
        }
    }

    // The message ends with the current offset; for a failed Need this is the position where the
    // short read began.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ReadError(what + " at offset " + std::to_string(m_offset));
    }

    std::uint8_t U8()
    {
        Need(1);
        return m_bytes[m_offset++];
    }

    char Char() { return static_cast<char>(U8()); }

    std::uint16_t U16()
    {
        Need(2);
        // The low byte comes first: FE FF gives 0xFFFE, and I16 then turns that into -2.
        const std::uint16_t v = static_cast<std::uint16_t>(m_bytes[m_offset] | (m_bytes[m_offset + 1] << 8));
        m_offset += 2;
        return v;
    }

    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }

    std::uint32_t U32()
    {
        Need(4);
        std::uint32_t v = 0;
        // Walks from the highest byte down, shifting each one in: 04 03 02 01 gives 0x01020304.
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | m_bytes[m_offset + static_cast<std::size_t>(i)];
        }
        m_offset += 4;
        return v;
    }

    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // Reinterprets the bits as an IEEE float: 00 00 80 3F gives 1.0f.
    float Float() { return std::bit_cast<float>(U32()); }

    Vec3 Coord()
    {
        Vec3 v;
        v.x = Float();
        v.y = Float();
        v.z = Float();
        return v;
    }

    // Copies four raw bytes; it does not check that they are printable or match any known tag.
    std::string Tag()
    {
        Need(4);
        std::string tag(reinterpret_cast<const char*>(&m_bytes[m_offset]), 4);
        m_offset += 4;
        return tag;
    }

    // Returns false rather than failing when fewer than four bytes are left, so an optional
    // section at the very end simply reads as absent. The tag passed in must have at least four
    // characters.
    bool PeekTag(std::string_view tag) const
    {
        return Left() >= 4 && std::memcmp(&m_bytes[m_offset], tag.data(), 4) == 0;
    }

    void ExpectTag(std::string_view tag)
    {
        if (!PeekTag(tag)) {
            Fail("expected tag " + std::string(tag));
        }
        m_offset += 4;
    }

    std::u16string String()
    {
        // The 2 × count check runs before reserve, so a damaged count fails instead of allocating;
        // at most 65535 × 2 bytes are asked for.
        const std::uint16_t count = U16();
        Need(2u * count);
        std::u16string text;
        text.reserve(count);
        for (std::uint16_t i = 0; i < count; ++i) {
            text.push_back(static_cast<char16_t>(U16()));
        }
        return text;
    }

    std::vector<std::uint8_t> Block()
    {
        const std::uint32_t size = U32();
        // The 32-bit size is checked before the vector is built, so a damaged size cannot allocate
        // more than the bytes that remain, and offset + size stays within the span.
        Need(size);
        std::vector<std::uint8_t> bytes(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_offset),
                                        m_bytes.begin() + static_cast<std::ptrdiff_t>(m_offset + size));
        m_offset += size;
        return bytes;
    }

    // A count of elements of at least `minBytes` each must fit in what is left.
    void NeedElements(std::size_t count, std::size_t minBytes) const { Need(count * minBytes); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
};

// Reads zero or more consecutive records of tag, 32-bit key and block. It stops at the first
// different tag, so an absent list yields an empty vector.
std::vector<DataBlock> ReadBlocks(Cursor& in, std::string_view tag)
{
    std::vector<DataBlock> blocks;
    while (in.PeekTag(tag)) {
        in.Tag();
        DataBlock block;
        block.key = in.I32();
        block.bytes = in.Block();
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// Reads a 16-bit count followed by that many floats; the up-front check rejects counts larger than
// the remaining bytes allow.
std::vector<float> ReadFloatList(Cursor& in)
{
    const std::uint16_t count = in.U16();
    in.NeedElements(count, 4);
    std::vector<float> values(count);
    for (float& v : values) {
        v = in.Float();
    }
    return values;
}

std::array<std::uint16_t, 3> ReadLocks(Cursor& in)
{
    // Elements of a braced list are evaluated left to right, so the three values keep their file
    // order.
    return {in.U16(), in.U16(), in.U16()};
}

// Field order matters. Mapping 'D' carries only the two marks; any other type carries the codes
// and floats in this order. Only the mesh's own texture passes `full` to read value4 and value5;
// partial wraps do not.
void ReadMapping(Cursor& in, TextureParams& params, bool full)
{
    params.mappingType = in.Char();
    if (params.mappingType == 'D') {
        params.modeMark = in.Char();
        params.alphaMark = in.Char();
        return;
    }
    params.code1 = in.Char();
    params.code2 = in.Char();
    params.value1 = in.Float();
    params.value2 = in.Float();
    params.modeMark = in.Char();
    params.alphaMark = in.Char();
    params.code3 = in.Char();
    params.value3 = in.Float();
    if (full) {
        params.value4 = in.Float();
        params.value5 = in.Float();
    }
}

Face ReadFace(Cursor& in, bool withNormals)
{
    Face face;
    const std::uint16_t n = in.U16();
    // Each vertex takes 2 bytes, or 4 with a normal index. Indices are not checked against the
    // vertex or normal counts here.
    in.NeedElements(n, withNormals ? 4 : 2);
    face.vertexIndices.resize(n);
    for (auto& index : face.vertexIndices) {
        index = in.U16();
    }
    if (withNormals) {
        face.normalIndices.resize(n);
        for (auto& index : face.normalIndices) {
            index = in.U16();
        }
    }
    face.edgeMask = in.U8();
    return face;
}

Mesh ReadShape(Cursor& in)
{
    Mesh mesh;
    mesh.kind = in.Tag();
    // Any kind other than POLY stops the parse, since the layout that follows is known only for
    // POLY.
    if (mesh.kind != "POLY") {
        in.Fail("unsupported shape kind '" + mesh.kind + "'");
    }
    mesh.name = in.String();
    mesh.position = in.Coord();
    mesh.rotation = in.Coord();
    mesh.scale = in.Coord();
    mesh.colorIndex = in.I16();
    mesh.textureIndex = in.I16();
    // -2 introduces a partial-wrap list, and any index of 0 or more has one full mapping plus TXDV
    // blocks. Other negative values carry no texture record.
    if (mesh.textureIndex == -2) {
        const std::uint16_t count = in.U16();
        // Minimum wrap size is 5 bytes: an empty string (2), the number (2) and the mapping type
        // (1).
        in.NeedElements(count, 5);
        for (std::uint16_t i = 0; i < count; ++i) {
            PartialWrap wrap;
            wrap.textureFile = in.String();
            wrap.number = in.I16();
            ReadMapping(in, wrap.params, false);
            mesh.partialWraps.push_back(std::move(wrap));
        }
    } else if (mesh.textureIndex >= 0) {
        TextureParams params;
        ReadMapping(in, params, true);
        params.blocks = ReadBlocks(in, "TXDV");
        mesh.textureParams = std::move(params);
    }
    if (in.PeekTag("LCKS")) {
        in.Tag();
        mesh.locks = ReadLocks(in);
    }
    mesh.shapeBlocks = ReadBlocks(in, "SHDV");

    // Only a 'D' mapping on the mesh's own texture gives each vertex a u and v, making each vertex
    // 12 + 8 = 20 bytes instead of 12.
    const bool uv = mesh.textureParams && mesh.textureParams->mappingType == 'D';
    const std::uint16_t vertexCount = in.U16();
    in.NeedElements(vertexCount, uv ? 20 : 12);
    for (std::uint16_t i = 0; i < vertexCount; ++i) {
        mesh.vertices.push_back(in.Coord());
        if (uv) {
            TexCoord t;
            t.u = in.Float();
            t.v = in.Float();
            mesh.texCoords.push_back(t);
        }
    }
    const std::uint16_t normalCount = in.U16();
    in.NeedElements(normalCount, 12);
    for (std::uint16_t i = 0; i < normalCount; ++i) {
        mesh.normals.push_back(in.Coord());
    }
    const std::uint16_t faceCount = in.U16();
    // Minimum face size is 3 bytes: a zero count (2) and the edge mask (1).
    in.NeedElements(faceCount, 3);
    mesh.faces.reserve(faceCount);
    for (std::uint16_t i = 0; i < faceCount; ++i) {
        // The same flag applies to every face of the mesh: all faces carry normal indices or none
        // do.
        mesh.faces.push_back(ReadFace(in, normalCount > 0));
    }
    mesh.flagC = in.Char();
    mesh.flagS = in.Char();
    return mesh;
}

Action ReadAction(Cursor& in)
{
    in.ExpectTag("ACTN");
    Action action;
    action.value1 = in.I16();
    action.value2 = in.U16();
    const std::uint16_t count = in.U16();
    // Each parameter is 40 bytes: one float plus three coordinates of three floats each (4 + 36).
    // Exactly four strings follow the parameters.
    in.NeedElements(count, 40);
    for (std::uint16_t i = 0; i < count; ++i) {
        ActionParam param;
        param.value = in.Float();
        param.position = in.Coord();
        param.rotation = in.Coord();
        param.scale = in.Coord();
        action.params.push_back(param);
    }
    for (auto& text : action.texts) {
        text = in.String();
    }
    return action;
}

Part ReadPart(Cursor& in, int depth)
{
    // The root is depth 0, and the parse fails once a nesting is deeper than kMaxPartDepth. This
    // bounds the recursion on crafted input.
    if (depth > kMaxPartDepth) {
        in.Fail("parts nested too deeply");
    }
    in.ExpectTag("PART");
    Part part;
    part.name = in.String();
    part.position = in.Coord();
    part.rotation = in.Coord();
    part.scale = in.Coord();
    // The optional sections are recognised only in this order; a tag out of order falls through to
    // ExpectTag("PMID") and fails there.
    if (in.PeekTag("SHWP")) {
        in.Tag();
        // SHWP carries a single character, and only 'N' is accepted.
        if (in.Char() != 'N') {
            in.Fail("bad SHWP value");
        }
        part.hidden = true;
    }
    if (in.PeekTag("LCKP")) {
        in.Tag();
        part.locks = ReadLocks(in);
    }
    if (in.PeekTag("LYRL")) {
        in.Tag();
        // LYRL likewise carries one character, and only 'Y' is accepted.
        if (in.Char() != 'Y') {
            in.Fail("bad LYRL value");
        }
        part.layered = true;
    }
    if (in.PeekTag("GRDP")) {
        in.Tag();
        std::array<std::vector<float>, 3> lists;
        for (auto& list : lists) {
            list = ReadFloatList(in);
        }
        part.grdp = std::move(lists);
    }
    in.ExpectTag("PMID");
    part.pmid[0] = in.I32();
    part.pmid[1] = in.I32();
    in.ExpectTag("TCDN");
    part.tcdn = in.I32();
    in.ExpectTag("PTPL");
    part.ptpl = in.I32();
    part.dataBlocks = ReadBlocks(in, "DVBL");
    in.ExpectTag("ENVM");
    for (auto& v : part.envm) {
        v = in.I32();
    }
    const std::uint16_t shapeCount = in.U16();
    // Each shape starts with its four-byte kind tag, so each must have at least 4 bytes left.
    in.NeedElements(shapeCount, 4);
    for (std::uint16_t i = 0; i < shapeCount; ++i) {
        part.shapes.push_back(ReadShape(in));
    }
    if (in.PeekTag("SPRM")) {
        in.Tag();
        std::array<std::vector<std::uint16_t>, 2> lists;
        for (auto& list : lists) {
            const std::uint16_t count = in.U16();
            in.NeedElements(count, 2);
            for (std::uint16_t i = 0; i < count; ++i) {
                list.push_back(in.U16());
            }
        }
        part.sprm = std::move(lists);
    }
    if (in.PeekTag("ACTN")) {
        part.action = ReadAction(in);
    }
    const std::uint16_t childCount = in.U16();
    // Each child starts with a PART tag, so the same 4-byte minimum applies.
    in.NeedElements(childCount, 4);
    for (std::uint16_t i = 0; i < childCount; ++i) {
        part.children.push_back(ReadPart(in, depth + 1));
    }
    return part;
}

void ReadFile(Cursor& in, File& file)
{
    // The format number is stored but not checked; the tags that follow are what reject foreign
    // data.
    file.formatNumber = in.I32();
    in.ExpectTag("SHAP");
    in.ExpectTag("UNIT");
    file.unit = in.U16();
    if (in.PeekTag("COLR")) {
        in.Tag();
        const std::uint16_t count = in.U16();
        // Minimum colour size is 16 bytes: an empty name (2) plus the 14 value bytes.
        in.NeedElements(count, 16);
        for (std::uint16_t i = 0; i < count; ++i) {
            Color color;
            color.name = in.String();
            for (auto& v : color.values) {
                v = in.U8();
            }
            color.blocks = ReadBlocks(in, "CLDV");
            file.colors.push_back(std::move(color));
        }
    }
    if (in.PeekTag("TXTR")) {
        in.Tag();
        const std::uint16_t count = in.U16();
        in.NeedElements(count, 2);
        for (std::uint16_t i = 0; i < count; ++i) {
            file.textures.push_back(in.String());
        }
    }
    // At least one part is required; every consecutive PART record after it becomes another
    // top-level part.
    if (!in.PeekTag("PART")) {
        in.Fail("no root part");
    }
    while (in.PeekTag("PART")) {
        file.parts.push_back(ReadPart(in, 0));
    }
    // These tags are checked only right after the parts, where these sections would appear, so the
    // error names the section instead of failing later on an unexpected tag.
    for (const char* tag : {"LIGT", "VIEW", "LEAD"}) {
        if (in.PeekTag(tag)) {
            in.Fail(std::string("unsupported section ") + tag);
        }
    }
    while (in.PeekTag("BACK")) {
        in.Tag();
        file.backgrounds.push_back(in.String());
    }
    if (in.PeekTag("SENS")) {
        in.Tag();
        const std::uint16_t count = in.U16();
        // Minimum sensor size is 28 bytes: an empty name (2), two coordinates (24) and the value
        // (2).
        in.NeedElements(count, 28);
        for (std::uint16_t i = 0; i < count; ++i) {
            Sensor sensor;
            sensor.name = in.String();
            sensor.position = in.Coord();
            sensor.scale = in.Coord();
            sensor.value = in.I16();
            file.sensors.push_back(std::move(sensor));
        }
    }
    if (in.PeekTag("GRDW")) {
        in.Tag();
        std::array<std::vector<float>, 3> lists;
        for (auto& list : lists) {
            list = ReadFloatList(in);
        }
        file.grdw = std::move(lists);
    }
    if (in.PeekTag("GINT")) {
        in.Tag();
        file.gint = in.Float();
    }
    if (in.PeekTag("THCK")) {
        in.Tag();
        // Braced-list evaluation is left to right, so the three floats keep their file order.
        file.thck = std::array<float, 3>{in.Float(), in.Float(), in.Float()};
    }
    in.ExpectTag("ENVM");
    for (auto& v : file.envm) {
        v = in.I32();
    }
    in.ExpectTag("EXIT");
    // EXIT must be the last four bytes; any trailing byte counts as damage.
    if (in.Left() != 0) {
        in.Fail("bytes after EXIT");
    }
}

// Preorder sum of `count` over a part and all its descendants.
std::size_t CountIn(const Part& part, std::size_t (*count)(const Part&))
{
    std::size_t n = count(part);
    for (const Part& child : part.children) {
        n += CountIn(child, count);
    }
    return n;
}

std::size_t CountOver(const File& file, std::size_t (*count)(const Part&))
{
    std::size_t n = 0;
    for (const Part& part : file.parts) {
        n += CountIn(part, count);
    }
    return n;
}

} // namespace

bool ReadZvs(std::span<const std::uint8_t> bytes, File& file, std::string* error)
{
    // The parse fills a local File, so the caller's `file` stays unchanged when an error is
    // reported.
    Cursor in(bytes);
    File result;
    try {
        ReadFile(in, result);
    } catch (const ReadError& e) {
        if (error) {
            *error = e.what();
        }
        return false;
    }
    file = std::move(result);
    return true;
}

bool ReadZvsFile(const std::string& path, File& file, std::string* error)
{
    // The path goes through PathOfUtf8 so that UTF-8 names reach the stream as a path.
    std::ifstream in(PathOfUtf8(path), std::ios::binary);
    if (!in) {
        if (error) {
            *error = "cannot open " + path;
        }
        return false;
    }
    // Reads the whole file into memory; afterwards, bad() separates a real read error from
    // reaching the end.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) {
            *error = "cannot read " + path;
        }
        return false;
    }
    return ReadZvs(bytes, file, error);
}

std::size_t CountParts(const File& file)
{
    return CountOver(file, [](const Part&) -> std::size_t { return 1; });
}

std::size_t CountMeshes(const File& file)
{
    return CountOver(file, [](const Part& part) { return part.shapes.size(); });
}

std::size_t CountTriangles(const File& file)
{
    return CountOver(file, [](const Part& part) {
        std::size_t n = 0;
        for (const Mesh& mesh : part.shapes) {
            for (const Face& face : mesh.faces) {
                // Only faces with exactly three vertex indices count; other polygons are skipped,
                // not split into triangles.
                n += face.vertexIndices.size() == 3 ? 1 : 0;
            }
        }
        return n;
    });
}

namespace {

using Corners = std::array<std::array<float, 3>, 3>;

// The corners in their turning order, starting from the least.
Corners Canonical(Corners c)
{
    // Rotates the lexicographically smallest corner to the front, which keeps the cyclic order.
    // Rotations of one triangle then compare equal, while the reversed turn stays different.
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    return c;
}

// Adds the part's triangles, but a triangle at the corners of an earlier one
// in the opposite turn is that face's other side and is not counted again
// (each earlier triangle pairs with one such at most).
void AddArea(const Part& part, std::map<Corners, int>& unpaired, double& area)
{
    for (const Mesh& mesh : part.shapes) {
        for (const Face& face : mesh.faces) {
            if (face.vertexIndices.size() != 3) {
                continue;
            }
            Corners c;
            for (std::size_t k = 0; k < 3; ++k) {
                // at() throws std::out_of_range on an index past the vertex list. ReadZvs does not
                // check indices, so this exception reaches the caller.
                const Vec3& v = mesh.vertices.at(face.vertexIndices[k]);
                c[k] = {v.x, v.y, v.z};
            }
            const Corners turned = Canonical(c);
            // Looks for an earlier triangle with the reversed turn. For example, A,B,C then A,C,B:
            // the second's reversal A,B,C canonicalises to the first's key, so its count drops and
            // the second adds no area.
            const auto other = unpaired.find(Canonical({c[0], c[2], c[1]}));
            if (other != unpaired.end() && other->second > 0) {
                --other->second;
                continue;
            }
            // Each unmatched triangle is recorded for a later pairing. Two triangles in the same
            // turn are both counted and recorded.
            ++unpaired[turned];
            const double ux = c[1][0] - c[0][0], uy = c[1][1] - c[0][1], uz = c[1][2] - c[0][2];
            const double vx = c[2][0] - c[0][0], vy = c[2][1] - c[0][1], vz = c[2][2] - c[0][2];
            // Half the length of the cross product of two edges is the area. For corners (0,0,0),
            // (1,0,0) and (0,1,0), n = (0,0,1) and the area is 0.5.
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            area += std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
        }
    }
    for (const Part& child : part.children) {
        AddArea(child, unpaired, area);
    }
}

} // namespace

double OneSideArea(const File& file)
{
    // One map serves the whole file, so a back face pairs with a front face from any earlier mesh
    // or part. Corners are the stored vertex coordinates, with no part or mesh transform applied.
    std::map<Corners, int> unpaired;
    double area = 0;
    for (const Part& part : file.parts) {
        AddArea(part, unpaired, area);
    }
    return area;
}

} // namespace zvs
