// 2021+ files built record by record: component instances beside groups, the
// image paths of materials, and what is left out (and counted) rather than
// refused.
#include "ModelReferences.h"
#include "SkpTestSupport.h"

#include "sketchup/read/skp/RawModel.h"
#include "sketchup/read/skp/SkpDetails.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

// Writes the n low bytes of v, least significant first; higher bytes are dropped. For example,
// Le(0x0102, 2) gives "\x02\x01".
Bytes Le(std::uint64_t v, int n)
{
    Bytes out;
    for (int i = 0; i < n; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

// A record is a 2-byte tag, a 4-byte payload length and then the payload. Rec(1502, Id(5)) is 10
// bytes with a length field of 4.
Bytes Rec(std::uint16_t tag, const Bytes& payload) { return Le(tag, 2) + Le(payload.size(), 4) + payload; }

// The payload is the concatenation of the child records, which is how records nest.
Bytes Rec(std::uint16_t tag, std::initializer_list<Bytes> children)
{
    Bytes payload;
    for (const Bytes& c : children) {
        payload += c;
    }
    return Rec(tag, payload);
}

Bytes Id(std::uint64_t v) { return Le(v, 4); }

// Copies each value's in-memory bytes, eight per value, in the host's byte order.
Bytes Doubles(std::initializer_list<double> values)
{
    Bytes out;
    for (double v : values) {
        char b[8];
        std::memcpy(b, &v, 8);
        out.append(b, 8);
    }
    return out;
}

// The id is wrapped in a 1502 record inside a 1500 record. Drawing adds any extra records after it
// and closes with a one-byte 2003 record of 6. The hidden instance in the first test replaces this
// with 2002 = layer 51 and 2003 = 7, and is read as hidden on that layer.
Bytes Info(std::uint64_t id) { return Rec(1500, {Rec(1502, Id(id))}); }

Bytes Drawing(std::uint64_t id, std::initializer_list<Bytes> more = {})
{
    Bytes payload = Info(id);
    for (const Bytes& m : more) {
        payload += m;
    }
    return Rec(2000, payload + Rec(2003, Le(6, 1)));
}

Bytes Translation(double x)
{
    // Nine values of an identity 3x3, then the translation (x, 0, 0), then a last 1. The
    // zero-scale case sets that last value to 0, and the reader puts x at transform[12].
    return Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, 0, 1});
}

// An instance record: component instances stand bare in 5004, groups in 5005
// inside a 7500 each.
Bytes Instance(std::uint64_t id, std::uint64_t definition, const Bytes& transform)
{
    // 6501 carries the name (empty here), 6502 the transform and 6503 the definition's id. The
    // "second" instance in the first test shows the name and transform landing in the model.
    return Rec(6500, {Drawing(id), Rec(6501, Bytes("")), Rec(6502, transform),
                      Rec(6503, Id(definition))});
}

// A collection holding one unit square in z = 0 (ids from `base`); `frontMaterial`
// 0 leaves it unpainted; `brokenEdge` makes its last co-edge name an edge the
// file lacks.
Bytes SquareCollection(std::uint64_t id, std::uint64_t base, std::initializer_list<Bytes> more = {},
                       std::uint64_t frontMaterial = 0, bool brokenEdge = false)
{
    // Corners run (0,0), (1,0), (1,1), (0,1). With base 1000, vertices are 1000–1003, edges
    // 1010–1013 joining vertex i to (i+1) % 4, and the face is 1020. A broken last co-edge names
    // 1109.
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Bytes vertices, edges, coedges;
    for (std::uint64_t i = 0; i < 4; ++i) {
        vertices += Rec(2500, {Info(base + i), Rec(2501, Doubles({xy[i][0], xy[i][1], 0}))});
        edges += Rec(3000, {Drawing(base + 10 + i), Rec(3001, Id(base + i)), Rec(3002, Id(base + (i + 1) % 4))});
        coedges += Rec(4000, {Rec(4001, Id(base + 10 + (brokenEdge && i == 3 ? 99 : i))), Rec(4002, Le(0, 1))});
    }
    // The paint is a 2001 record inside the face's drawing element, naming the material by id.
    Bytes faceDrawing = frontMaterial ? Drawing(base + 20, {Rec(2001, Id(frontMaterial))}) : Drawing(base + 20);
    Bytes face = Rec(3500, {faceDrawing, Rec(3501, Doubles({0, 0, 1, 0})), Rec(3502, {Rec(4500, {Rec(4501, coedges)})})});
    // Vertices, edges and the face are laid out in 5001, 5002 and 5003. Extra records such as a
    // 5004 of instances follow them.
    Bytes payload = Drawing(id) + Rec(5001, vertices) + Rec(5002, edges) + Rec(5003, face);
    for (const Bytes& m : more) {
        payload += m;
    }
    return Rec(5000, payload);
}

Bytes Definition(const Bytes& collection, const std::string& name, int kind)
{
    // The kind is one byte: the first test uses 0 for a component and 1 for a group, and any other
    // value is an unknown kind.
    return Rec(5500, {collection, Rec(5502, name), Rec(5507, Le(static_cast<std::uint64_t>(kind), 1))});
}

Bytes Layer(std::uint64_t id, const std::string& name, int hidden)
{
    // A hidden byte of 1 makes the layer invisible, as the "open" layer check in the first test
    // shows.
    return Rec(15500, {Info(id), Rec(15501, name), Rec(15502, Le(static_cast<std::uint64_t>(hidden), 1))});
}

Bytes Material(std::uint64_t id, const std::string& folder)
{
    // 13004 holds the folder name. The tests place that material's XML at
    // materials/<folder>/material.xml.
    return Rec(13000, {Info(id), Rec(13004, folder)});
}

Bytes MaterialXml(const std::string& name, const std::string& imagePath)
{
    // Colour 10, 20, 30 is always present, so a material whose image cannot be found still has its
    // colour. The textureFilename points outside the archive, so only the image path can supply
    // the texture.
    return "<?xml version=\"1.0\"?><materialDocument xmlns:mat=\"m\"><mat:material name=\"" + name +
           "\" type=\"1\" colorRed=\"10\" colorGreen=\"20\" colorBlue=\"30\"><mat:texture textureFilename=\"C:/x/" +
           "nothing.png\" xScale=\"10\" yScale=\"10\"><mat:images><mat:image path=\"" + imagePath +
           "\"/></mat:images></mat:texture></mat:material></materialDocument>";
}

// A 1x1 PNG (its header is all the reader looks at).
Bytes Png()
{
    // The length is passed explicitly because the literal contains zero bytes, which would end a
    // plain C string.
    return Bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
}

Bytes Mfc(const std::string& ascii)
{
    // Three marker bytes, then one length byte, then each ASCII character followed by a zero byte.
    // "{23.0.419}" gives length 10 and 20 bytes of text; names longer than 255 characters lose
    // their length's high bits.
    Bytes out = "\xFF\xFE\xFF" + Le(ascii.size(), 1);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The whole .skp file: header, then a ZIP archive of the entries.
std::vector<std::uint8_t> SkpFile(const std::vector<std::pair<std::string, Bytes>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into an in-memory source. zip_source_keep holds an extra reference,
    // so the source survives zip_close and can be read back afterwards.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        // The entry data is not copied here. entries must stay alive until zip_close writes the
        // archive.
        zip_source_t* entry = zip_source_buffer(archive, data.data(), data.size(), 0);
        zip_file_add(archive, name.c_str(), entry, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    // The head is the model string, the version string, "VFF" and ten zero bytes; the archive
    // bytes follow it directly.
    Bytes head = Mfc("SketchUp Model") + Mfc("{23.0.419}") + "VFF" + Bytes(10, '\0');
    std::vector<std::uint8_t> out(head.begin(), head.end());
    // The source is reopened for reading. Seeking to the end and telling gives the archive size,
    // which is then read in one call after the head.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    out.resize(out.size() + static_cast<std::size_t>(size));
    zip_source_read(buffer, out.data() + head.size(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

Bytes ModelDat(const Bytes& layers, const Bytes& materials, const Bytes& definitions, const Bytes& root)
{
    // Layers, materials, definitions and the root collection each sit in their own nested section
    // of a single 500 record.
    return Rec(500, {Rec(504, {Rec(15000, {Rec(15001, layers)})}), Rec(503, {Rec(12500, {Rec(12501, materials)})}),
                     Rec(505, {Rec(6000, {Rec(6001, definitions)})}), Rec(502, {root})});
}

// Collects everything ReadSkpCounted reports for one file, so each test reads a single value.
struct Read {
    bool ok = false;
    std::string error;
    sk::Model model;
    sk::skp::SkpCounts counts;
};

Read ReadFile(const std::vector<std::uint8_t>& bytes)
{
    Read r;
    // Passing &r.counts asks the reader to fill in its element counts alongside the model.
    r.ok = sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), r.model, r.error, &r.counts);
    return r;
}

TEST(ModernVariants, ComponentInstancesStandBesideGroups)
{
    // Definition 100 is a component, 200 a group, 300 of a kind this reader
    // does not know; the root places the component twice in 5004 (once
    // hidden, on the hidden tag), the group in 5005, and the unknown kind
    // in 5004 (drawn as a component).
    const Bytes definitions = Definition(SquareCollection(100, 1000), "Part", 0) +
                              Definition(SquareCollection(200, 2000), "Group#1", 1) +
                              Definition(SquareCollection(300, 3000), "Future", 7);
    // The second placement is built by hand rather than with Instance. Its drawing element names
    // layer 51 and a different 2003 byte, and it carries the name "second".
    const Bytes root = Rec(
        5000, {Drawing(1), Rec(5004, {Instance(11, 100, Translation(10)),
                                      Rec(6500, {Rec(2000, {Info(12), Rec(2002, Id(51)), Rec(2003, Le(7, 1))}),
                                                 Rec(6501, Bytes("second")), Rec(6502, Translation(20)),
                                                 Rec(6503, Id(100))}),
                                      Instance(14, 300, Translation(40))}),
               Rec(5005, {Rec(7500, {Instance(13, 200, Translation(30))})})});
    const Bytes layers = Layer(50, "Layer0", 0) + Layer(51, "open", 1);
    Read r = ReadFile(SkpFile({{"model.dat", ModelDat(layers, "", definitions, root)}}));
    ASSERT_TRUE(r.ok) << r.error;
    // The unknown kind counts as a component instance, giving 3, while only the one in 7500 counts
    // as a group.
    EXPECT_EQ(r.counts.componentInstances, 3u);
    EXPECT_EQ(r.counts.groupInstances, 1u);
    const sk::Entities& top = r.model.entities[0];
    ASSERT_EQ(top.instances.size(), 3u);
    ASSERT_EQ(top.groups.size(), 1u);
    EXPECT_EQ(top.instances[0].transform[12], 10.0);
    EXPECT_FALSE(top.instances[0].hidden);
    EXPECT_EQ(top.instances[1].name, u"second");
    EXPECT_EQ(top.instances[1].transform[12], 20.0);
    EXPECT_TRUE(top.instances[1].hidden);
    ASSERT_EQ(r.model.layers.size(), 2u);
    EXPECT_EQ(r.model.layers[static_cast<std::size_t>(top.instances[1].layer)].name, u"open");
    EXPECT_FALSE(r.model.layers[static_cast<std::size_t>(top.instances[1].layer)].visible);
    EXPECT_EQ(top.groups[0].transform[12], 30.0);
    // Only two definitions are listed: the component and the unknown kind, which the third
    // instance refers to.
    EXPECT_EQ(r.model.definitions.size(), 2u);
    EXPECT_EQ(r.model.definitions[static_cast<std::size_t>(top.instances[2].definition)].name, u"Future");
    EXPECT_FALSE(r.model.skipped.Any()) << r.model.skipped.Describe();
    // An empty report is expected from CheckReferences.
    EXPECT_EQ(test_support::CheckReferences(r.model), "");
}

TEST(ModernVariants, UnusableElementsAreLeftOutAndCounted)
{
    // Beside one good instance and one good face: an instance of a definition
    // the file lacks, one whose transform has a zero scale, a face whose loop
    // names a missing edge, a face painted with a material the file lacks.
    const Bytes definitions = Definition(SquareCollection(100, 1000), "Part", 0);
    // Instance 11 is good, 12 names a missing definition 999, and 13 has a transform whose last
    // value is 0. An empty 5004 record precedes this list in the root.
    const Bytes instances = Rec(5004, {Instance(11, 100, Translation(10)), Instance(12, 999, Translation(0)),
                                       Instance(13, 100, Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}))});
    const Bytes root = Rec(5000, {Drawing(1), Rec(5004, Bytes()), instances});
    const Bytes broken = Definition(SquareCollection(300, 3000, {}, 0, true), "Broken", 0) +
                         Definition(SquareCollection(400, 4000, {}, 777), "Unknown paint", 0);
    // The broken and unknown-paint definitions are not placed anywhere, yet their faces are still
    // read and judged.
    Read r = ReadFile(SkpFile({{"model.dat", ModelDat(Layer(50, "Layer0", 0), "", definitions + broken, root)}}));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.model.entities[0].instances.size(), 1u);
    EXPECT_EQ(r.model.entities[0].instances[0].transform[12], 10.0);
    EXPECT_EQ(r.model.skipped[sk::SkipReason::InstanceUnusable], 2u);
    EXPECT_EQ(r.model.skipped[sk::SkipReason::FaceLoopBroken], 1u);
    EXPECT_EQ(r.model.skipped[sk::SkipReason::ReferenceMissing], 1u);
    // The broken square's face is dropped and counted as FaceLoopBroken. The face painted with
    // missing material 777 is kept and counted as ReferenceMissing.
    EXPECT_EQ(r.counts.faces, 2u);  // the part's and the unknown paint's
    EXPECT_EQ(test_support::CheckReferences(r.model), "");
}

TEST(ModernVariants, MaterialImagesAreFoundBesideTheXmlOrFromTheArchiveRoot)
{
    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"./a.png", true},                        // beside the XML
        {"materials/Other/b.png", true},          // from the archive's root, in another material's folder
        {"../Other/b.png", true},                 // relative, into another folder
        {"./missing.png", false},                 // nowhere: the colour is kept
        {"../../../../outside/b.png", false},     // never above the archive
        {"C:\\images\\a.png", true},              // an absolute path of another machine: the name beside the XML
    };
    for (const Case& c : cases) {
        // The part's face is painted with material 61, "Mine", whose image path varies by case.
        const Bytes definitions = Definition(SquareCollection(100, 1000, {}, 61), "Part", 0);
        const Bytes root = Rec(5000, {Drawing(1), Rec(5004, {Instance(11, 100, Translation(0))})});
        // "Other" comes first, so "Mine" is expected at materials[1].
        const Bytes materials = Material(60, "Other") + Material(61, "Mine");
        auto bytes = SkpFile({{"model.dat", ModelDat(Layer(50, "Layer0", 0), materials, definitions, root)},
                              {"materials/Other/material.xml", MaterialXml("Other", "./b.png")},
                              {"materials/Other/b.png", Png()},
                              {"materials/Other/c.png", Png()},
                              {"materials/Mine/material.xml", MaterialXml("Mine", c.path)},
                              {"materials/Mine/a.png", Png()},
                              {"materials/Mine/spare.png", Png()}});
        Read r = ReadFile(bytes);
        ASSERT_TRUE(r.ok) << c.path << ": " << r.error;
        ASSERT_EQ(r.model.materials.size(), 2u) << c.path;
        // The index relies on materials keeping the order they are listed in the file.
        const sk::Material& mine = r.model.materials[1];
        EXPECT_EQ(mine.name, u"Mine");
        EXPECT_EQ(mine.texture.has_value(), c.found) << c.path;
        EXPECT_EQ(mine.type, c.found ? sk::MaterialType::Textured : sk::MaterialType::Colored) << c.path;
        EXPECT_EQ(mine.red, 10);
        // An image that cannot be found is counted once under ImageMissing, and the material falls
        // back to Colored.
        EXPECT_EQ(r.model.skipped[sk::SkipReason::ImageMissing], c.found ? 0u : 1u) << c.path;
        EXPECT_EQ(test_support::CheckReferences(r.model), "") << c.path;
    }
}

TEST(ModernVariants, MaterialWithoutUsableXmlLeavesItsFacesTheDefault)
{
    const Bytes definitions = Definition(SquareCollection(100, 1000, {}, 61), "Part", 0);
    const Bytes root = Rec(5000, {Drawing(1), Rec(5004, {Instance(11, 100, Translation(0))})});
    // The first case is not parseable XML; the second parses but lacks the expected material
    // document. Each must drop the material rather than refuse the file.
    for (const Bytes& xml : {Bytes("<not xml"), Bytes("<other/>")}) {
        auto bytes = SkpFile({{"model.dat", ModelDat(Layer(50, "Layer0", 0), Material(61, "Mine"), definitions, root)},
                              {"materials/Mine/material.xml", xml}});
        Read r = ReadFile(bytes);
        ASSERT_TRUE(r.ok) << r.error;
        // The material is left out entirely and counted as unreadable. The face that named it
        // keeps kNone as its front material.
        EXPECT_TRUE(r.model.materials.empty());
        EXPECT_EQ(r.model.skipped[sk::SkipReason::MaterialUnreadable], 1u);
        const sk::Definition& part = r.model.definitions.at(0);
        EXPECT_EQ(r.model.entities.at(static_cast<std::size_t>(part.entities)).faces.at(0).front.material, sk::kNone);
    }
}

} // namespace
