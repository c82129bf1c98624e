// The converter of one model: opens it through the SketchUp operations, walks
// its instances and groups into a tree of parts, turns faces into meshes and
// maps materials to scene colours and textures (bitmaps in the temporary
// folder).
#pragma once

#include "convert/HiddenEdges.h"
#include "convert/K2XConverterBase.h"
#include "convert/Matrix4d.h"
#include "convert/NoticeReport.h"
#include "sketchup/api/SketchUpApi.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ZVFrame;
class ZVScene;

namespace k2x {

struct FaceMeshData;

// What makes two scene colours the same.
std::array<std::uint8_t, 10> ColorKey(const ZVMaterial& color);
// The unnamed scene colour of a coloured material; false when its colour
// cannot be read.
bool ReadMaterialColor(SUMaterialHandle material, ZVMaterial& color);

class K2XConverterEx : public K2XConverterBase {
public:
    explicit K2XConverterEx(std::u16string tempFolder);
    ~K2XConverterEx() override;

    // SUInitialize and a texture writer; 0.
    std::int32_t Initialize() override;
    // Releases the model and the writer and ends the session; 0.
    std::int32_t Terminate() override;

    // 0, or -995 when the path is empty ("Please input Data" on standard
    // error) or the model does not open.
    std::int32_t LoadModel(std::u16string path);

    // The walk of one level: child parts for visible instances and groups,
    // then this level's faces as meshes of `part`. Null entities means the
    // model's top level. The result is this level's own; a failure of a
    // nested level only shows in FirstFailure.
    std::int32_t ConvertEntities(SUEntitiesHandle entities, const Matrix4d* transform, ZVFrame* part,
                                 ZVScene* scene);

    // What the walk places with every instance expanded: the faces of each
    // level it enters (hidden faces too) and its visible instances and groups
    // as parts. Each entities list is counted once, so the time is linear in
    // the model; the sums saturate. It is the walk's count except for models
    // nested deeper than the walk goes, for which it is an upper bound; a
    // list that places itself (a cycle) counts as without end.
    struct Placed {
        std::uint64_t faces = 0;
        std::uint64_t parts = 0;
    };
    Placed CountPlaced();
    // 0, or -994 with one line on standard error when the walk would place
    // more faces, or more instances and groups, than a model may hold.
    static std::int32_t CheckPlaced(const Placed& placed);

    // The first failure any level of the walk ended with (-989, no texture
    // for a material, is none); 0 when there was none.
    std::int32_t FirstFailure() const { return m_firstFailure; }

    // The face conversion at the end of a level.
    std::int32_t ConvertFaces(SUEntitiesHandle entities, const Matrix4d& transform, ZVScene& scene,
                              ZVFrame& part);

    // Colours and textures a scene can refer to: shapes hold their indices as
    // signed 16-bit values.
    static constexpr std::size_t kMaxSceneColors = 32768;
    static constexpr std::size_t kMaxSceneTextures = 32768;

    // 0, or -994 with one line on standard error saying which limit, when no
    // walk could give a ZVS file: the visible faces use more colours or
    // textures than a scene can refer to, or the root part name is longer
    // than a record holds. Meant to run before the walk.
    std::int32_t CheckFormatLimits(std::u16string_view partsName);

    // A scene colour or texture for a material: at most one index is written.
    std::int32_t MapMaterial(ZVScene& scene, SUMaterialHandle material, std::int32_t& textureIndex,
                             std::int32_t& colorIndex);
    std::int32_t FindKnownColor(const ZVMaterial& color) const;
    std::int32_t FindKnownTexture(const ZVTexture& texture) const;

    // Null elements are visible; with `layer0Exception` a hidden layer named
    // Layer0 (any case) still shows the element.
    bool IsVisible(SUDrawingElementHandle element, bool layer0Exception) const;
    enum class Visibility { Shown, Hidden, OnHiddenTag };
    // The same, saying why an element is left out (hidden itself comes
    // first); `layer` receives the element's tag.
    Visibility VisibilityOf(SUDrawingElementHandle element, bool layer0Exception, SULayerHandle& layer) const;
    bool NameInstancePart(SUComponentInstanceHandle instance, ZVFrame& part) const;
    bool NameDefinitionPart(SUComponentDefinitionHandle definition, ZVFrame& part) const;
    void NameGroupPart(SUGroupHandle group, ZVFrame& part) const;

    // Moves the level's meshes into the part: textured, then coloured, then
    // plain.
    void FlushMeshGroups(ZVFrame& part);

    // The face's edges as segments (inches, face coordinates).
    std::vector<EdgeSegment> GetFaceEdgeSegments(SUFaceHandle face) const;

    // Passes what the reader left out of the loaded model on as notices.
    void TellSkippedElements();

    // Bitmaps over earlier ones are written beside them and put in place here,
    // just before the scene is saved; 0, or -991 when one cannot be.
    std::int32_t CommitBitmaps();
    // Removes every bitmap this conversion wrote, for a cancelled one; the
    // earlier bitmaps were not touched yet.
    void DiscardBitmaps();

    SUModelHandle m_model{};
    SUTextureWriterHandle m_textureWriter{};
    // Told of what the walk leaves out or changes.
    NoticeReport m_notices;
    // A face side without a material of its own takes the paint of the
    // nearest enclosing instance or group that has one.
    bool m_inheritMaterials = false;

private:
    enum class Coordinates { None, Front, Back };

    struct SideIndices {
        std::int32_t texture[2] = {-1, -1};
        std::int32_t color[2] = {-1, -1};
        bool png[2] = {false, false};
    };

    template <class Handle, class ToElement, class Name, class Entities, class Transform>
    void ConvertChildren(SUEntitiesHandle entities, const Matrix4d& m, ZVFrame& part, ZVScene& scene,
                         std::vector<Handle> items, ToElement toElement, Name name, Entities childEntities,
                         Transform transform);

    // The contents of the visible instances and groups of a level, as the walk
    // enters them (null where an element has none).
    std::vector<SUEntitiesHandle> PlacedContents(SUEntitiesHandle entities) const;
    std::int32_t MapSide(ZVScene& scene, SUMaterialHandle material, int side, SideIndices& sides,
                         bool& textured);
    // The side's own material, else the paint in force when inheriting;
    // `inherited` tells which.
    SUMaterialHandle SideMaterial(SUFaceHandle face, int side, bool& inherited) const;
    std::int32_t MapTexture(ZVScene& scene, SUMaterialHandle material, const std::u16string& rawName,
                            const std::u16string& name, std::int32_t& textureIndex);
    std::int32_t ExportTexture(SUTextureHandle texture, std::u16string_view sourceName,
                               const std::u16string& bitmap, const std::u16string& materialName);
    // A notice for an element the walk leaves out: hidden ones by `name`, on
    // a hidden tag once for the tag.
    void TellLeftOut(Visibility visibility, SULayerHandle layer, const std::u16string& name);
    void AddFaceMesh(FaceMeshData& data, SUFaceHandle face, const Matrix4d& m, const SideIndices& sides);
    void AddSide(FaceMeshData& data, SUFaceHandle face, const Matrix4d& m, MeshGroup& group, Coordinates choice,
                 bool negate, bool keep, bool back);
    void AddSplitSide(FaceMeshData& data, SUFaceHandle face, const Matrix4d& m, MeshGroup& group,
                      Coordinates choice, bool negate, bool keep, bool back);
    // Whether the side's vertices and triangles still fit the mesh's record.
    static bool Fits(const ZVMesh& mesh, const FaceMeshData& data);
    static const std::vector<SUSTQ>* StqOf(FaceMeshData& data, Coordinates choice);
    // Adds helper vertex i with its normal (and texture coordinate); its index.
    static std::uint32_t AddVertexOf(const FaceMeshData& data, ZVMesh& mesh, const Matrix4d& m,
                                     const std::vector<SUSTQ>* stq, bool negate, std::size_t i);
    void AddMeshVertices(FaceMeshData& data, ZVMesh& mesh, const Matrix4d& m, Coordinates choice, bool negate);
    void AddMeshTriangles(FaceMeshData& data, SUFaceHandle face, MeshGroup& group, bool keep, bool back);
    void LoadEdges(FaceMeshData& data, SUFaceHandle face) const;
    void DiscardMeshGroups();
    // Removes bitmaps still waiting beside earlier ones.
    void RemoveStagedBitmaps();

    // Bitmaps written by this conversion; a bitmap left by an earlier one is
    // written anew once.
    std::unordered_set<std::u16string> m_bitmapsWritten;
    // Bitmaps this conversion created where there was none.
    std::vector<std::u16string> m_newBitmaps;
    // Bitmaps waiting beside the earlier file they replace: written, destination.
    std::vector<std::pair<std::u16string, std::u16string>> m_stagedBitmaps;
    // Textured materials whose image gave no bitmap, with the result: they
    // are not exported again for every face that uses them.
    std::unordered_map<const void*, std::int32_t> m_failedTextures;
    std::int32_t m_firstFailure = 0;
    // Colour values -> first scene index, and texture names -> first index,
    // so that looking up stays cheap with many materials.
    std::map<std::array<std::uint8_t, 10>, std::int32_t> m_colorPositions;
    std::unordered_map<std::u16string, std::int32_t> m_texturePositions;
    int m_depth = 0;
    // Whether the level being walked tells what it leaves out: each entities
    // list does so once, however many instances walk it.
    bool m_tellLevel = false;
    std::unordered_set<const void*> m_toldLevels;
    std::unordered_set<const void*> m_toldTags;
    // The paint in force at the level being walked (inheriting only).
    SUMaterialHandle m_paint{};
};

} // namespace k2x
