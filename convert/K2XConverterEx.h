// The converter of one model: opens it through the SketchUp operations, walks
// its instances and groups into a tree of parts, turns faces into meshes and
// maps materials to scene colours and textures (bitmaps in the temporary
// folder).
#pragma once

#include "convert/HiddenEdges.h"
#include "convert/K2XConverterBase.h"
#include "convert/MaterialTable.h"
#include "convert/Matrix4d.h"
#include "convert/MeshGroup.h"
#include "convert/ModelSurvey.h"
#include "convert/NoticeReport.h"
#include "script/ZVMaterial.h"
#include "script/ZVTexture.h"
#include "sketchup/api/SketchUpApi.h"

#include <array>
#include <cstdint>
#include <climits>
#include <map>
#include <memory>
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

    // Reads what the walk reaches from the model's top level, once, and what
    // it places with every instance expanded (the faces of each level it
    // enters, hidden ones too, and its shown instances and groups as parts).
    PlacedCounts SurveyModel();
    // 0, or -994 with one line on standard error when the walk would place
    // more faces, or more instances and groups, than a model may hold.
    static std::int32_t CheckPlaced(const PlacedCounts& placed);

    // Maps every material the walk from `entities` will meet to its scene
    // colour or texture, in the order the walk meets them, and tells what the
    // walk leaves out; the walk then only reads the answers. Runs by itself
    // at the first ConvertEntities when not called before.
    void MapMaterialsAhead(SUEntitiesHandle entities, ZVScene& scene);

    // The first failure any level of the walk ended with (-989, no texture
    // for a material, is none); 0 when there was none.
    std::int32_t FirstFailure() const { return m_firstFailure; }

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
    static bool IsVisible(SUDrawingElementHandle element, bool layer0Exception);
    bool NameInstancePart(SUComponentInstanceHandle instance, ZVFrame& part) const;
    bool NameDefinitionPart(SUComponentDefinitionHandle definition, ZVFrame& part) const;
    void NameGroupPart(SUGroupHandle group, ZVFrame& part) const;

    // Moves the level's meshes into the part: textured, then coloured, then
    // plain.
    void FlushMeshGroups(ZVFrame& part);

    // The face's edges as segments (inches, face coordinates) into
    // `segments`, read through `handles`; both are cleared first.
    void GetFaceEdgeSegments(SUFaceHandle face, std::vector<SUEdgeHandle>& handles,
                             std::vector<EdgeSegment>& segments) const;

    // Passes what the reader left out of the loaded model on as notices.
    void TellSkippedElements();

    // Bitmaps over earlier ones are written beside them and put in place here,
    // just before the scene is saved; 0, or -991 when one cannot be.
    std::int32_t CommitBitmaps();
    // Removes every bitmap this conversion wrote, for a cancelled one; the
    // earlier bitmaps were not touched yet.
    void DiscardBitmaps();

    SUModelHandle Model() const { return m_model; }
    // Told of what the walk leaves out or changes.
    void SetNotices(const NoticeReport& notices) { m_notices = notices; }
    // One "and N more" for each kind told past its bound.
    void FinishNotices() { m_notices.Finish(); }
    // Faces the walk found shown and turned into meshes, at every placement.
    std::uint64_t ShownFaces() const { return m_shownFaces; }
    // Once, for a conversion that saved a scene of no visible face: the
    // empty file is a success, the caller still wants to know why.
    void TellNoVisibleFaces() { m_notices.Tell(K2X_NOTICE_NO_VISIBLE_FACES, u""); }
    // A face side without a material of its own takes the paint of the
    // nearest enclosing instance or group that has one. Set before the
    // model is surveyed.
    void SetInheritMaterials(bool inherit) { m_inheritMaterials = inherit; }

private:
    enum class Coordinates { None, Front, Back };

    struct SideIndices {
        std::int32_t texture[2] = {-1, -1};
        std::int32_t color[2] = {-1, -1};
        bool png[2] = {false, false};
    };

    ModelSurvey& Survey();
    // Maps a level ahead (and the levels it enters); whether its answers hold
    // for any later visit with the same paint.
    bool MapLevelAhead(SUEntitiesHandle entities, int depth, SUMaterialHandle paint, ZVScene& scene);
    MaterialUse MapUse(ZVScene& scene, SUMaterialHandle material);
    // Names a child's part: an instance after itself, else its definition.
    void NameChildPart(const SurveyChild& child, ZVFrame& part) const;
    // The face conversion at the end of a level.
    std::int32_t ConvertFaces(const SurveyLevel& level, const Matrix4d& transform, ZVScene& scene, ZVFrame& part);
    std::int32_t MapSide(ZVScene& scene, SUMaterialHandle material, int side, SideIndices& sides,
                         bool& textured);
    std::int32_t MapTexture(ZVScene& scene, SUMaterialHandle material, const SurveyMaterial& info,
                            std::int32_t& textureIndex);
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
    static bool Fits(MeshGroup& group, const FaceMeshData& data);
    static const std::vector<SUSTQ>* StqOf(FaceMeshData& data, Coordinates choice);
    // Adds helper vertex i with its normal (and texture coordinate); its index.
    static std::uint32_t AddVertexOf(const FaceMeshData& data, script::MeshArena& mesh, const Matrix4d& m,
                                     const std::vector<SUSTQ>* stq, bool negate, std::size_t i);
    void AddMeshVertices(FaceMeshData& data, MeshGroup& group, const Matrix4d& m, Coordinates choice, bool negate);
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
    SUModelHandle m_model{};
    SUTextureWriterHandle m_textureWriter{};
    NoticeReport m_notices;
    std::uint64_t m_shownFaces = 0;
    bool m_inheritMaterials = false;
    std::unique_ptr<ModelSurvey> m_survey;
    MaterialTable m_materialTable;
    bool m_mappedAhead = false;
    // Levels mapped ahead whose answers hold: (entities, paint) -> the least
    // depth they were mapped at (deeper visits reach no more).
    std::map<std::pair<const void*, const void*>, int> m_steadyVisits;
    // Copies of what was added to the scene: positions equal scene indices.
    std::vector<ZVMaterial> m_colors;
    std::vector<ZVTexture> m_textures;
    // The level's meshes, per kind and material.
    MeshGroupList m_singleTextured;
    MeshGroupList m_singleColored;
    MeshGroupList m_doubleTextured;
    MeshGroupList m_doubleColored;
    std::unique_ptr<MeshGroup> m_pPlain;
    // Lowest vertex index the side being built received in its mesh.
    std::int32_t m_nSideFirstVertex = INT_MAX;
    int m_depth = 0;
    // Each entities list tells what it leaves out once, however many
    // instances walk it.
    std::unordered_set<const void*> m_toldLevels;
    std::unordered_set<const void*> m_toldTags;
    // The paint in force at the level being walked (inheriting only).
    SUMaterialHandle m_paint{};
};

} // namespace k2x
