// A part: a named node of the scene's tree holding shapes, an optional action
// unit, child parts and tagged values, written recursively as one "PART"
// record. A part owns everything it holds.
//
// Besides shape objects a part holds meshes in bulk (mesh arenas), as the
// converter builds them: they are written after the shape objects, in the
// order their arenas were added.
#pragma once

#include "script/DataBlockMap.h"
#include "script/MeshArena.h"
#include "script/ZVActionUnit.h"
#include "script/ZVCoord.h"
#include "script/ZVPrimitiveShape.h"
#include "script/ZVScriptObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZVFrame : public ZVScriptObject {
public:
    ZVFrame() = default;
    ZVFrame(const ZVFrame&) = delete;
    ZVFrame& operator=(const ZVFrame&) = delete;
    ~ZVFrame() override;

    // Writes the "PART" record. Shapes that are not valid are removed first,
    // for good.
    void Write(ZVStream& stream) override;

    virtual void SetPosition(float x, float y, float z);
    virtual void SetRotation(float x, float y, float z);
    virtual void SetScale(float x, float y, float z);
    // Add a Clone of the argument; null (and, for children, this part) is ignored.
    virtual void AddShapeCopy(const ZVPrimitiveShape* shape);
    virtual void AddChildCopy(const ZVFrame* part);
    // Take ownership of the pointer; null (and this part) is ignored. An
    // unnamed child is named "新規パーツ".
    virtual void AddShape(ZVPrimitiveShape* shape);
    virtual void AddChild(ZVFrame* part);
    // Keeps a copy of the unit; null removes it.
    virtual void SetAction(const ZVActionUnit* action);
    virtual void ClearAction();
    virtual void AddSprmFirst(std::uint16_t value);
    virtual void AddSprmSecond(std::uint16_t value);
    virtual void ClearSprm();
    // A deep copy sharing nothing with this part; the caller owns it.
    virtual ZVFrame* Clone() const;

    // Takes the arena's meshes after the part's shapes, without those Write
    // would drop (under three vertices).
    void AddMeshes(script::MeshArena&& meshes);
    // Removes the shapes that Write would drop (those not valid).
    void RemoveInvalidShapes();
    // Take the shapes, or the child parts, from position `first` on out of
    // this part; the caller owns them.
    std::vector<std::unique_ptr<ZVPrimitiveShape>> TakeShapes(std::size_t first);
    std::vector<std::unique_ptr<ZVFrame>> TakeChildren(std::size_t first);
    // Takes the meshes held in bulk from position `first` (counted over all
    // arenas) on, in one arena.
    script::MeshArena TakeMeshes(std::size_t first);

    const ZVCoord& GetPosition() const { return m_position; }
    const ZVCoord& GetRotation() const { return m_rotation; }
    const ZVCoord& GetScale() const { return m_scale; }
    const ZVActionUnit* GetAction() const { return m_action.get(); }
    std::size_t GetShapeCount() const { return m_shapes.size(); }
    const ZVPrimitiveShape& GetShape(std::size_t index) const { return *m_shapes[index]; }
    // Meshes held in bulk, in arenas.
    std::size_t GetMeshCount() const;
    const std::vector<script::MeshArena>& GetMeshArenas() const { return m_meshArenas; }
    std::size_t GetChildCount() const { return m_children.size(); }
    const ZVFrame& GetChild(std::size_t index) const { return *m_children[index]; }
    ZVFrame& GetChild(std::size_t index) { return *m_children[index]; }
    const std::vector<std::uint16_t>& GetSprmFirst() const { return m_sprmFirst; }
    const std::vector<std::uint16_t>& GetSprmSecond() const { return m_sprmSecond; }

    // Public data without operations of their own.
    std::vector<float> m_grdpLists[3];
    std::int32_t m_lockFlags[3] = {0, 0, 0};
    std::int32_t m_show = 1;
    std::int32_t m_lyrl = 0;
    std::int32_t m_pmid[2] = {0, 0};
    std::int32_t m_tcdn = 0;
    std::int32_t m_ptpl = 0;
    DataBlockMap m_dataBlocks;
    std::int32_t m_envmValue = -1;

private:
    void WriteRecord(ZVStream& stream);

    ZVCoord m_position;
    ZVCoord m_rotation;
    ZVCoord m_scale{1.0f, 1.0f, 1.0f};
    std::unique_ptr<ZVActionUnit> m_action;
    std::vector<std::unique_ptr<ZVPrimitiveShape>> m_shapes;
    std::vector<script::MeshArena> m_meshArenas;
    std::vector<std::unique_ptr<ZVFrame>> m_children;
    std::vector<std::uint16_t> m_sprmFirst;
    std::vector<std::uint16_t> m_sprmSecond;
};
