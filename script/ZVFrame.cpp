/*
 * Writes a part and its subtree as nested PART records and manages what a part owns. Write wraps
 * the record in an error level named after the part. WriteRecord writes the fixed header and the
 * optional tagged chunks, then the shapes, the bulk meshes, the SPRM lists, the action and,
 * recursively, the children. The Take methods split shapes, children or bulk meshes off by
 * position and hand ownership to the caller.
 */
#include "script/ZVFrame.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVMesh.h"
#include "script/ZVStream.h"

#include <algorithm>
#include <iterator>

ZVFrame::~ZVFrame()
{
    // Takes the subtree apart level by level, so that a very deep chain of
    // parts does not recurse once per level.
    std::vector<std::unique_ptr<ZVFrame>> pending = std::move(m_children);
    // Each popped part has its children moved onto the stack and its list cleared, so when it is
    // destroyed at the end of the iteration its destructor finds nothing to recurse into.
    while (!pending.empty()) {
        std::unique_ptr<ZVFrame> part = std::move(pending.back());
        pending.pop_back();
        for (auto& child : part->m_children) {
            pending.push_back(std::move(child));
        }
        part->m_children.clear();
    }
}

void ZVFrame::Write(ZVStream& stream)
{
    script::WriteLevel([this] { return m_name.View(); }, [&] { WriteRecord(stream); });
}

void ZVFrame::WriteRecord(ZVStream& stream)
{
    script::WriteTag(stream, "PART");
    script::WriteText(stream, m_name);
    script::WriteTransform(stream, m_position, m_rotation, m_scale);
    // SHWP appears only for a hidden part (m_show 0) and LYRL only when m_lyrl is non-zero; each
    // carries a one-character flag.
    if (m_show == 0) {
        script::WriteTag(stream, "SHWP");
        stream.WriteInt8('N');
    }
    script::WriteLockFlags(stream, "LCKP", m_lockFlags);
    if (m_lyrl != 0) {
        script::WriteTag(stream, "LYRL");
        stream.WriteInt8('Y');
    }
    // If any of the three lists has values, all three are written, each with a checked count, and
    // an empty one writes count 0.
    if (!m_grdpLists[0].empty() || !m_grdpLists[1].empty() || !m_grdpLists[2].empty()) {
        script::WriteTag(stream, "GRDP");
        for (const std::vector<float>& list : m_grdpLists) {
            stream.WriteUInt16(script::CheckedCount(list.size()));
            for (float v : list) {
                stream.WriteFloat(v);
            }
        }
    }
    script::WriteTag(stream, "PMID");
    stream.WriteInt32(m_pmid[0]);
    stream.WriteInt32(m_pmid[1]);
    script::WriteTag(stream, "TCDN");
    stream.WriteInt32(m_tcdn);
    script::WriteTag(stream, "PTPL");
    stream.WriteInt32(m_ptpl);
    m_dataBlocks.Write(stream, "DVBL");
    script::WriteTag(stream, "ENVM");
    // The first word marks whether a value is set: the default -1 writes 0 then -1, while 5 writes
    // 1 then 5; two zero words always follow.
    stream.WriteInt32(m_envmValue >= 0 ? 1 : 0);
    stream.WriteInt32(m_envmValue);
    stream.WriteInt32(0);
    stream.WriteInt32(0);

    // Removing invalid shapes before counting makes the count match the records that follow;
    // arenas were already filtered in AddMeshes.
    RemoveInvalidShapes();
    // The one count covers the shape objects and the bulk meshes together.
    stream.WriteUInt16(script::CheckedCount(m_shapes.size() + GetMeshCount()));
    for (const auto& shape : m_shapes) {
        shape->Write(stream);
    }
    if (!m_meshArenas.empty()) {
        // One mesh object carries the header of every mesh held in bulk.
        ZVMesh scratch;
        for (script::MeshArena& arena : m_meshArenas) {
            for (std::size_t i = 0; i < arena.MeshCount(); ++i) {
                // Bulk meshes are written in arena order, and by index within each arena.
                arena.WriteMesh(stream, i, scratch);
            }
        }
    }
    // As with GRDP, either list being non-empty writes both, each with its checked count.
    if (!m_sprmFirst.empty() || !m_sprmSecond.empty()) {
        script::WriteTag(stream, "SPRM");
        for (const std::vector<std::uint16_t>* list : {&m_sprmFirst, &m_sprmSecond}) {
            stream.WriteUInt16(script::CheckedCount(list->size()));
            for (std::uint16_t v : *list) {
                stream.WriteUInt16(v);
            }
        }
    }
    if (m_action) {
        m_action->Write(stream);
    }
    // Children come last, and each opens its own error level through Write.
    stream.WriteUInt16(script::CheckedCount(m_children.size()));
    for (const auto& child : m_children) {
        child->Write(stream);
    }
}

void ZVFrame::SetPosition(float x, float y, float z)
{
    m_position = ZVCoord(x, y, z);
}

void ZVFrame::SetRotation(float x, float y, float z)
{
    m_rotation = ZVCoord(x, y, z);
}

void ZVFrame::SetScale(float x, float y, float z)
{
    m_scale = ZVCoord(x, y, z);
}

void ZVFrame::AddShapeCopy(const ZVPrimitiveShape* shape)
{
    if (shape) {
        AddShape(shape->Clone());
    }
}

void ZVFrame::AddChildCopy(const ZVFrame* part)
{
    // A part cannot copy itself in as its own child.
    if (part && part != this) {
        AddChild(part->Clone());
    }
}

void ZVFrame::AddShape(ZVPrimitiveShape* shape)
{
    if (shape) {
        m_shapes.emplace_back(shape);
    }
}

void ZVFrame::AddChild(ZVFrame* part)
{
    if (!part || part == this) {
        return;
    }
    // The default name is set before the child is stored, so the part never holds an unnamed
    // child.
    if (part->m_name.GetLength() == 0) {
        part->SetName(script::msg::kNewPart);
    }
    m_children.emplace_back(part);
}

void ZVFrame::RemoveInvalidShapes()
{
    // Shapes the reader cannot use (a mesh under three vertices) are dropped for good.
    std::erase_if(m_shapes, [](const std::unique_ptr<ZVPrimitiveShape>& shape) { return !shape->IsValid(); });
}

namespace {

template <class T>
std::vector<std::unique_ptr<T>> TakeFrom(std::vector<std::unique_ptr<T>>& list, std::size_t first)
{
    std::vector<std::unique_ptr<T>> taken;
    if (first < list.size()) {
        const auto from = list.begin() + static_cast<std::ptrdiff_t>(first);
        // The elements from first on are moved out and then erased from the list; a first at or
        // past the end returns an empty list and leaves the part unchanged.
        taken.assign(std::make_move_iterator(from), std::make_move_iterator(list.end()));
        list.erase(from, list.end());
    }
    return taken;
}

} // namespace

std::vector<std::unique_ptr<ZVPrimitiveShape>> ZVFrame::TakeShapes(std::size_t first)
{
    return TakeFrom(m_shapes, first);
}

std::vector<std::unique_ptr<ZVFrame>> ZVFrame::TakeChildren(std::size_t first)
{
    return TakeFrom(m_children, first);
}

void ZVFrame::AddMeshes(script::MeshArena&& meshes)
{
    // Invalid meshes are dropped before storing, and an arena left empty is not kept at all.
    meshes.RemoveInvalid();
    if (!meshes.Empty()) {
        m_meshArenas.push_back(std::move(meshes));
    }
}

std::size_t ZVFrame::GetMeshCount() const
{
    std::size_t n = 0;
    for (const script::MeshArena& arena : m_meshArenas) {
        n += arena.MeshCount();
    }
    return n;
}

script::MeshArena ZVFrame::TakeMeshes(std::size_t first)
{
    script::MeshArena taken;
    std::size_t skip = first;
    std::size_t keepArenas = 0;
    for (script::MeshArena& arena : m_meshArenas) {
        const std::size_t n = arena.MeshCount();
        if (skip >= n) {
            skip -= n;
            ++keepArenas;
            continue;
        }
        // Once skip reaches 0, this arena and every later one is taken whole. With arenas of 3 and
        // 4 meshes and first 5, the first is kept and skip becomes 2; the second gives up meshes 2
        // and 3 and is cut to 2, so keepArenas is 2. With first 3, the second arena is emptied and
        // keepArenas stays 1.
        taken.Append(arena, skip, n - skip);
        arena.Truncate(skip);
        keepArenas += skip > 0 ? 1 : 0;
        skip = 0;
    }
    // Only the leading arenas that still hold meshes survive the resize.
    m_meshArenas.resize(keepArenas);
    return taken;
}

void ZVFrame::SetAction(const ZVActionUnit* action)
{
    // The old unit is released first, so a null argument leaves the part without an action.
    m_action.reset();
    if (action) {
        m_action = std::make_unique<ZVActionUnit>(*action);
    }
}

void ZVFrame::ClearAction()
{
    m_action.reset();
}

void ZVFrame::AddSprmFirst(std::uint16_t value)
{
    m_sprmFirst.push_back(value);
}

void ZVFrame::AddSprmSecond(std::uint16_t value)
{
    m_sprmSecond.push_back(value);
}

void ZVFrame::ClearSprm()
{
    m_sprmFirst.clear();
    m_sprmSecond.clear();
}

ZVFrame* ZVFrame::Clone() const
{
    // Building the copy in a unique_ptr frees the partial copy if anything throws before release.
    auto copy = std::make_unique<ZVFrame>();
    copy->m_name = m_name;
    copy->m_position = m_position;
    copy->m_rotation = m_rotation;
    copy->m_scale = m_scale;
    for (int i = 0; i < 3; ++i) {
        copy->m_grdpLists[i] = m_grdpLists[i];
        copy->m_lockFlags[i] = m_lockFlags[i];
    }
    copy->m_show = m_show;
    copy->m_lyrl = m_lyrl;
    copy->m_pmid[0] = m_pmid[0];
    copy->m_pmid[1] = m_pmid[1];
    copy->m_tcdn = m_tcdn;
    copy->m_ptpl = m_ptpl;
    copy->m_dataBlocks = m_dataBlocks;
    copy->m_envmValue = m_envmValue;
    if (m_action) {
        copy->m_action = std::make_unique<ZVActionUnit>(*m_action);
    }
    copy->m_shapes.reserve(m_shapes.size());
    for (const auto& shape : m_shapes) {
        // A shape whose Clone returns null is left out of the copy.
        if (ZVPrimitiveShape* shapeCopy = shape->Clone()) {
            copy->m_shapes.emplace_back(shapeCopy);
        }
    }
    copy->m_meshArenas = m_meshArenas;
    copy->m_children.reserve(m_children.size());
    for (const auto& child : m_children) {
        // Children clone recursively, one call level per level of the tree.
        copy->m_children.emplace_back(child->Clone());
    }
    copy->m_sprmFirst = m_sprmFirst;
    copy->m_sprmSecond = m_sprmSecond;
    return copy.release();
}
