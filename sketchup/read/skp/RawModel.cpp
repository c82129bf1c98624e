/*
 * Turns a RawModel, whose instances still point at shared definitions, into a Model in which every
 * group placement gets a collection of its own and each component definition keeps one.
 * Assembler::Run keeps a fixed order: refuse definition cycles, count how each definition is
 * placed, give component and image definitions their entries, emit their collections, then fill
 * the root collection at index 0 recursively and move layers and materials across. Faces are moved
 * out of a raw collection when nothing else fills from it and copied otherwise, under caps on
 * collections and faces. Beside it sit the counting helpers, the layer reordering that puts Layer0
 * first, and the dropping of faces without area or not planar.
 */
#include "sketchup/read/skp/RawModel.h"

#include "sketchup/model/FaceGeometry.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/model/NestingCycle.h"
#include "sketchup/read/skp/SkpError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sk::skp {
namespace {

// Copies of shared group contents are bounded: a small file must not expand
// into an unbounded model.
constexpr std::size_t kMaxAssembledFaces = 20'000'000;
constexpr std::size_t kMaxAssembledCollections = 2'000'000;

// Holds references to both models; Run may move faces out of raw_, so the raw model is spent once
// Run has started.
class Assembler {
public:
    Assembler(RawModel& raw, Model& model) : raw_(raw), model_(model) {}

    void Run()
    {
        // Runs before any recursion, so a self-containing definition is reported by name instead
        // of surfacing as "groups nested too deeply".
        CheckAcyclic();
        CountUses();
        // Index 0 is reserved for the root collection, which Fill fills last.
        model_.entities.clear();
        model_.entities.emplace_back();
        // kNone marks a raw definition with no model entry yet; only Group kind definitions start
        // that way.
        definitionIndex_.assign(raw_.definitions.size(), kNone);
        // Component definitions first, so instances can point at them.
        for (std::size_t i = 0; i < raw_.definitions.size(); ++i) {
            if (raw_.definitions[i].kind != DefinitionKind::Group) {
                definitionIndex_[i] = static_cast<Index>(model_.definitions.size());
                model_.definitions.push_back({raw_.definitions[i].name, kNone});
            }
        }
        for (std::size_t i = 0; i < raw_.definitions.size(); ++i) {
            if (definitionIndex_[i] != kNone) {
                // A component's one collection may take the faces only when no group placement
                // will later copy from the same raw definition; component placements all share
                // this collection, so their number does not matter.
                Index entities = Emit(raw_.definitions[i].entities, 0, groupUses_[i] == 0);
                model_.definitions[static_cast<std::size_t>(definitionIndex_[i])].entities = entities;
            }
        }
        Fill(raw_.root, 0, 0, true);
        model_.layers = std::move(raw_.layers);
        model_.materials = std::move(raw_.materials);
    }

private:
    void CheckAcyclic() const
    {
        const auto& definitions = raw_.definitions;
        // Reports the definition at cycle->list, pointing at the offset of the instance at
        // cycle->position inside cycle->parent.
        const auto cycle = FindNestingCycle(
            definitions.size(), [&](std::size_t d) { return definitions[d].entities.instances.size(); },
            [&](std::size_t d, std::size_t k) {
                return static_cast<std::size_t>(definitions[d].entities.instances[k].definition);
            });
        if (cycle) {
            throw SkpError("definition \"" + Narrow(definitions[cycle->list].name) + "\" contains itself",
                           definitions[cycle->parent].entities.instances[cycle->position].offset);
        }
    }

    // How often each definition is placed as a group and as a component, so
    // that a collection filled only once can take its faces rather than copy
    // them.
    void CountUses()
    {
        groupUses_.assign(raw_.definitions.size(), 0);
        componentUses_.assign(raw_.definitions.size(), 0);
        auto count = [&](const RawEntities& e) {
            for (const RawInstance& inst : e.instances) {
                // Placements inside definitions that are never reached are counted too, so a count
                // can only overstate how often a collection is filled, which costs at most a copy.
                ++(inst.group ? groupUses_ : componentUses_)[static_cast<std::size_t>(inst.definition)];
            }
        };
        count(raw_.root);
        for (const RawDefinition& def : raw_.definitions) {
            count(def.entities);
        }
    }

    static std::string Narrow(const std::u16string& s)
    {
        std::string out;
        for (char16_t c : s) {
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        return out;
    }

    // `once`: no other collection is filled from `raw`, whose faces are then
    // moved rather than copied.
    Index Emit(RawEntities& raw, int depth, bool once)
    {
        // Checked before adding, so the model never holds more than the cap.
        if (model_.entities.size() >= kMaxAssembledCollections) {
            throw SkpError("model expands to too many collections", 0);
        }
        // The new collection's index is taken before Fill recurses, since nested Emits append
        // further collections behind it.
        auto index = static_cast<Index>(model_.entities.size());
        model_.entities.emplace_back();
        Fill(raw, index, depth, once);
        return index;
    }

    void Fill(RawEntities& raw, Index target, int depth, bool once)
    {
        // Depth counts from the Emit started in Run, so each component definition's chain starts
        // again at 0.
        if (depth > ModelLimits::kMaxSkpNesting) {
            throw SkpError("groups nested too deeply", 0);
        }
        // Counts every copy too: a group of 1,000 faces placed 30,000 times adds 30,000,000 and
        // throws.
        faces_ += raw.faces.size();
        if (faces_ > kMaxAssembledFaces) {
            throw SkpError("model expands to too many faces", 0);
        }
        if (once) {
            // Indexed each time rather than held by reference, because recursive Emit calls grow
            // model_.entities and may reallocate it.
            model_.entities[static_cast<std::size_t>(target)].faces = std::move(raw.faces);
        } else {
            model_.entities[static_cast<std::size_t>(target)].faces = raw.faces;
        }
        for (const RawInstance& inst : raw.instances) {
            const auto d = static_cast<std::size_t>(inst.definition);
            RawDefinition& def = raw_.definitions[d];
            if (inst.group) {
                Group group{inst.name, kNone, inst.transform, inst.hidden, inst.layer, inst.material};
                // Moving needs the caller's faces to be moved as well; component and image
                // definitions are excluded because Run already filled their own collections from
                // the same raw faces.
                const bool single =
                    once && def.kind == DefinitionKind::Group && groupUses_[d] == 1 && componentUses_[d] == 0;
                group.entities = Emit(def.entities, depth + 1, single);
                model_.entities[static_cast<std::size_t>(target)].groups.push_back(std::move(group));
            } else {
                Index definition = definitionIndex_[d];
                // Happens once per definition: the entry stored in definitionIndex_ is reused by
                // every later component placement.
                if (definition == kNone) {
                    // A group's definition placed as a component: give it a definition entry.
                    definition = static_cast<Index>(model_.definitions.size());
                    definitionIndex_[d] = definition;
                    model_.definitions.push_back({def.name, kNone});
                    Index entities = Emit(def.entities, depth + 1, groupUses_[d] == 0);
                    model_.definitions[static_cast<std::size_t>(definition)].entities = entities;
                }
                model_.entities[static_cast<std::size_t>(target)].instances.push_back(
                    {inst.name, definition, inst.transform, inst.hidden, inst.layer, inst.material});
            }
        }
    }

    RawModel& raw_;
    Model& model_;
    std::vector<Index> definitionIndex_;
    std::vector<std::size_t> groupUses_;
    std::vector<std::size_t> componentUses_;
    std::size_t faces_ = 0;
};

// What both readings count alike: materials, layers and what was left out.
void CountShared(const std::vector<Material>& materials, const std::vector<Layer>& layers, const SkipCounts& skipped,
                 SkpCounts& counts)
{
    counts.materials = materials.size();
    for (const Material& m : materials) {
        counts.texturedMaterials += m.texture ? 1 : 0;
    }
    counts.layers = layers.size();
    counts.skipped = skipped;
}

} // namespace

// Appended: every layer shifts one, so 2 becomes 3. Swapped with from_ 3: 3 becomes 0, 0 becomes
// 3, and 1 stays 1.
Index LayerOrder::operator()(Index read) const
{
    if (added_) {
        return read + 1;
    }
    return read == from_ ? 0 : read == 0 ? from_ : read;
}

LayerOrder DefaultLayerFirst(std::vector<Layer>& layers)
{
    LayerOrder order;
    // Only the exact name "Layer0" counts as the default layer.
    auto layer0 = std::find_if(layers.begin(), layers.end(), [](const Layer& l) { return l.name == u"Layer0"; });
    if (layer0 == layers.end()) {
        layers.insert(layers.begin(), Layer{u"Layer0", true});
        order.added_ = true;
    } else {
        order.from_ = static_cast<Index>(layer0 - layers.begin());
        // When Layer0 is already first, from_ is 0, the swap does nothing and the mapping is the
        // identity.
        std::swap(layers.front(), *layer0);
    }
    return order;
}

// Counts each raw collection once, so a group placed twice adds its faces once, and definitions
// include those of groups.
SkpCounts CountRaw(const RawModel& raw)
{
    SkpCounts counts;
    auto add = [&](const RawEntities& e) {
        counts.faces += e.faces.size();
        for (const RawInstance& inst : e.instances) {
            (inst.group ? counts.groupInstances : counts.componentInstances)++;
        }
    };
    add(raw.root);
    for (const RawDefinition& def : raw.definitions) {
        add(def.entities);
    }
    counts.definitions = raw.definitions.size();
    counts.textureRecords = raw.textureRecords;
    CountShared(raw.materials, raw.layers, raw.skipped, counts);
    return counts;
}

SkpCounts CountModel(const Model& model)
{
    SkpCounts counts;
    for (const Entities& e : model.entities) {
        counts.faces += e.faces.size();
        counts.componentInstances += e.instances.size();
        counts.groupInstances += e.groups.size();
        for (const Face& f : e.faces) {
            // One per side that has a placement, so a face counts 0, 1 or 2.
            counts.textureRecords += (f.front.placement ? 1 : 0) + (f.back.placement ? 1 : 0);
        }
    }
    counts.definitions = model.definitions.size();
    CountShared(model.materials, model.layers, model.skipped, counts);
    return counts;
}

namespace {

// A loop the shape check can judge: at least three points, all finite.
bool Judgeable(const std::vector<Point3>& loop)
{
    return loop.size() >= 3 && std::all_of(loop.begin(), loop.end(), [](const Point3& p) {
               return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
           });
}

void SkipUnusable(std::vector<Face>& faces, SkipCounts& skipped)
{
    std::erase_if(faces, [&skipped](Face& face) {
        // erase_if drops a face when this returns true; unjudgeable loops return false and so
        // stay.
        if (!Judgeable(face.outer) || !std::all_of(face.inner.begin(), face.inner.end(), Judgeable)) {
            return false;
        }
        FaceCheck check = CheckFaceShape(face);
        // A hole without area takes nothing from the face: the face stays
        // without it.
        while (check.flaw == FaceFlaw::NoArea && check.hole < face.inner.size()) {
            face.inner.erase(face.inner.begin() + static_cast<std::ptrdiff_t>(check.hole));
            check = CheckFaceShape(face);
        }
        switch (check.flaw) {
        case FaceFlaw::None: return false;
        case FaceFlaw::NoArea: skipped.Add(SkipReason::FaceWithoutArea); return true;
        case FaceFlaw::NotPlanar: skipped.Add(SkipReason::FaceNotPlanar); return true;
        }
        return false;
    });
}

} // namespace

void SkipUnusableFaces(RawModel& raw)
{
    SkipUnusable(raw.root.faces, raw.skipped);
    for (RawDefinition& definition : raw.definitions) {
        SkipUnusable(definition.entities.faces, raw.skipped);
    }
}

// Built into a fresh Model and moved into `model` only when Run returns, so a throw leaves `model`
// as it was.
void AssembleModel(RawModel&& raw, Model& model)
{
    Model built;
    Assembler(raw, built).Run();
    built.skipped = raw.skipped;
    model = std::move(built);
}

} // namespace sk::skp
