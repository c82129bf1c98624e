// Legacy geometry: vertices, edges and their curves, loops, edge uses, faces,
// and the entity lists that hold them.
#include "sketchup/read/skp/LegacyWalker.h"

#include "sketchup/read/skp/FaceLoops.h"
#include "sketchup/read/skp/SkpError.h"
#include "sketchup/read/skp/SkpFinishing.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace sk::skp::legacy {

// Moves each entity the list meets into target, once only: a face hands over every face that
// faces_ holds at its index, and that slot is then emptied. Instances and groups are moved out of
// instances_. Nulls, other classes and entries already taken are read but not kept.
void LegacyWalker::ReadEntityList(RawEntities& target)
{
    std::uint32_t count = in_.count(2, "entity");
    for (std::uint32_t i = 0; i < count; ++i) {
        // An entity may have been read before its list meets it, inside an
        // annotation that points at it; the list takes it the first time.
        Ref ref = ReadObject(Cls::Any);
        // placed marks an entry already moved into a list, so a second reference to it adds
        // nothing. A negative value means the read stored no item to take.
        if (ref.kind != Ref::Object || entries_[ref.pos].placed || entries_[ref.pos].value < 0) {
            continue;
        }
        Entry& e = entries_[ref.pos];
        e.placed = true;
        auto item = static_cast<std::size_t>(e.value);
        if (e.cls == Cls::Face) {
            auto& faces = faces_[item];
            std::move(faces.begin(), faces.end(), std::back_inserter(target.faces));
            faces.clear();
        } else if (e.cls == Cls::ComponentInstance || e.cls == Cls::Group) {
            target.instances.push_back(std::move(instances_[item]));
        }
    }
}

// Rejects NaN or infinite coordinates here, so faces and transforms built later never meet them.
// Returns the vertex's index in vertices_.
std::int32_t LegacyWalker::ReadVertex()
{
    Preamble();
    std::size_t at = in_.fileOffset();
    Point3 p{in_.f64(), in_.f64(), in_.f64()};
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw SkpError("CVertex position is not finite", at);
    }
    vertices_.push_back(p);
    return static_cast<std::int32_t>(vertices_.size() - 1);
}

// Only the two vertex indices are kept. The curve reference is read to get past it and to check
// its class; a null curve is accepted.
std::int32_t LegacyWalker::ReadEdge(std::size_t at)
{
    Preamble();
    DrawingElement();
    EdgeRec edge;
    edge.start = Expect(ReadObject(Cls::Vertex), Cls::Vertex, at);
    edge.end = Expect(ReadObject(Cls::Vertex), Cls::Vertex, at);
    std::size_t curveAt = in_.fileOffset();
    Ref curve = ReadObject(Cls::Any);
    if (curve.kind == Ref::Object && entries_[curve.pos].cls != Cls::Curve && entries_[curve.pos].cls != Cls::ArcCurve) {
        throw SkpError(std::string(NameOf(entries_[curve.pos].cls)) + " where a curve belongs", curveAt);
    }
    edges_.push_back(edge);
    return static_cast<std::int32_t>(edges_.size() - 1);
}

// Pushing entryPos lets each edge use read inside check that it points back at this loop, the
// innermost one being read. The uses run up to a zero u16, which is then skipped.
std::int32_t LegacyWalker::ReadLoop(std::size_t entryPos, std::size_t at)
{
    Preamble();
    in_.skip(2, "CLoop");
    loopStack_.push_back(entryPos);
    std::vector<std::int32_t> uses;
    // Peeking keeps the zero terminator from being read as an object tag.
    while (in_.peekU16() != 0) {
        uses.push_back(Expect(ReadObject(Cls::EdgeUse), Cls::EdgeUse, at));
    }
    in_.skip(2);
    loopStack_.pop_back();
    if (uses.empty()) {
        throw SkpError("empty CLoop", at);
    }
    loops_.push_back(std::move(uses));
    return static_cast<std::int32_t>(loops_.size() - 1);
}

std::int32_t LegacyWalker::ReadEdgeUse(std::size_t at)
{
    Preamble();
    EdgeUseRec use;
    use.edge = Expect(ReadObject(Cls::Edge), Cls::Edge, at);
    use.reversed = in_.u8() != 0;
    Ref owner = ReadObject(Cls::Loop);
    // Refuses an edge use read outside any loop, or one whose loop reference is not the loop on
    // top of loopStack_.
    if (owner.kind != Ref::Object || loopStack_.empty() || owner.pos != loopStack_.back()) {
        throw SkpError("CEdgeUse does not point back at its loop", at);
    }
    edgeUses_.push_back(use);
    return static_cast<std::int32_t>(edgeUses_.size() - 1);
}

std::int32_t LegacyWalker::ReadFace(std::size_t at)
{
    // The preamble's result indexes texCoords_. It is negative when the face has no texture
    // placement.
    std::int32_t texCoords = Preamble();
    Draw draw = DrawingElement();
    std::size_t planeAt = in_.fileOffset();
    Plane plane;
    plane.normal = {in_.f64(), in_.f64(), in_.f64()};
    plane.offset = in_.f64();
    const Point3& normal = plane.normal;
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) {
        throw SkpError("CFace plane is not finite", planeAt);
    }
    std::uint32_t loopCount = in_.count(2, "loop");
    if (loopCount == 0) {
        throw SkpError("CFace without loops", at);
    }
    Face face;
    LoopChain chain;  // of its own: reading a loop may read further objects
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        std::size_t loopAt = in_.fileOffset();
        // uses refers into loops_. It is only used before the next ReadObject, which can add loops
        // and so move it.
        const auto& uses = loops_[static_cast<std::size_t>(Expect(ReadObject(Cls::Loop), Cls::Loop, loopAt))];
        chain.StartLoop();
        for (std::int32_t u : uses) {
            const EdgeUseRec& use = edgeUses_[static_cast<std::size_t>(u)];
            const EdgeRec& edge = edges_[static_cast<std::size_t>(use.edge)];
            // A reversed use walks its edge from end to start. For example, an edge from vertex 3
            // to vertex 7, used reversed, adds 7 then 3, so the chain follows the loop's own
            // direction.
            chain.Add(use.reversed ? edge.end : edge.start, use.reversed ? edge.start : edge.end);
        }
    }
    std::size_t backAt = in_.fileOffset();
    // The back material is stored after the loops. The front one comes from the drawing element.
    face.back.material = MaterialIndex(in_.u16(), backAt);
    face.front.material = draw.material;
    face.hidden = draw.hidden;
    face.layer = draw.layer;
    // The slot is made before FinishFace, which fills faces_.back() with the finished faces. The
    // returned index names this slot, and ReadEntityList later empties it.
    faces_.emplace_back();
    FinishFace(
        chain, std::move(face), plane, [&](std::int64_t v) { return vertices_[static_cast<std::size_t>(v)]; },
        [&](Face& placed) {
            // Both sides are placed against the face normal, and only when the face has texture
            // coordinates.
            if (texCoords >= 0) {
                const TexCoordsRec& rec = texCoords_[static_cast<std::size_t>(texCoords)];
                PlaceTexture(placed.front, normal, [&] { return rec.front; }, raw_);
                PlaceTexture(placed.back, normal, [&] { return rec.back; }, raw_);
            }
        },
        raw_, faces_.back());
    return static_cast<std::int32_t>(faces_.size() - 1);
}

} // namespace sk::skp::legacy
