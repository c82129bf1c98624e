/*
 * Entry point for 2021+ files. ReadModernSkp opens the ZIP, reads model.dat and runs a
 * ModernWalker, adding " in model.dat" to any SkpError. ModernWalker::Read reads layers, materials
 * and definitions before the root collection, because later parts look up the ids that earlier
 * ones record. It then resolves each pending instance's definition id.
 */
#include "sketchup/read/skp/ModernReader.h"

#include "sketchup/read/skp/ModernWalker.h"

#include <string>
#include <utility>
#include <vector>

namespace sk::skp::modern {

void ModernWalker::Read()
{
    Rec top = rec_.Need(rec_.Whole(), kModel);
    std::optional<Rec> layers, materials, definitions, root;
    // If a tag appears more than once among the children, the last one is kept.
    for (const Rec& r : rec_.Children(top)) {
        switch (r.tag) {
        case kLayers: layers = r; break;
        case kMaterials: materials = r; break;
        case kDefinitions: definitions = r; break;
        case kRoot: root = r; break;
        default: break;
        }
    }
    if (!root) {
        throw SkpError("record 500 lacks record 502", top.at);
    }
    if (layers) {
        ReadLayers(*layers);
    }
    if (materials) {
        ReadMaterials(*materials);
    }
    if (definitions) {
        ReadDefinitions(*definitions);
    }
    ReadCollection(rec_.Need(*root, kCollection), raw_.root);
    // An instance of a definition the file lacks is left out.
    std::vector<RawEntities*> lacking;
    // Resolution waits until every definition and collection is read, since an instance may name
    // any definition.
    for (const Pending& p : pendingInstances_) {
        RawInstance& inst = p.owner->instances[p.index];
        auto it = definitionIds_.find(p.id);
        if (it == definitionIds_.end()) {
            inst.definition = kNone;
            lacking.push_back(p.owner);
            continue;
        }
        inst.definition = it->second;
    }
    // erase_if returns how many instances it removed. An owner listed more than once adds zero on
    // its later passes, so each dropped instance is counted once.
    for (RawEntities* owner : lacking) {
        raw_.skipped.Add(SkipReason::InstanceUnusable,
                         std::erase_if(owner->instances, [](const RawInstance& i) { return i.definition == kNone; }));
    }
}

} // namespace sk::skp::modern

namespace sk::skp {

void ReadModernSkp(const std::uint8_t* zip, std::size_t size, std::size_t origin, RawModel& raw)
{
    ZipArchive archive;
    std::string error;
    if (!archive.Open(zip, size, error)) {
        throw SkpError("ZIP archive: " + error, origin);
    }
    ZipArchive::Bytes model;
    if (!archive.Read("model.dat", modern::kMaxModelBytes, model, error)) {
        throw SkpError("model.dat: " + error, origin);
    }
    try {
        modern::ModernWalker(archive, std::move(model), raw).Read();
    } catch (const SkpError& e) {
        // The inner error's offset is kept; only its message is extended.
        throw SkpError(std::string(e.what()) + " in model.dat", e.offset());
    }
}

} // namespace sk::skp
