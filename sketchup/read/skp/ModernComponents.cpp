// Definitions (record 505) and the instances and groups that place them.
#include "sketchup/read/skp/ModernWalker.h"

#include "sketchup/read/skp/TextureMapping.h"

#include <string>
#include <utility>

namespace sk::skp::modern {

void ModernWalker::ReadDefinitions(const Rec& definitions)
{
    auto list = rec_.Path(definitions, {kDefinitionTable, kDefinitionList});
    if (!list) {
        return;
    }
    // Ids first, so that definitions may place one another in any order.
    std::vector<Rec> records;
    for (const Rec& r : rec_.Children(*list)) {
        if (r.tag != kDefinition) {
            continue;
        }
        Rec collection = rec_.Need(r, kCollection);
        std::uint64_t id = IdOf(rec_.Need(rec_.Need(collection, kDrawing), kEntityInfo));
        auto index = static_cast<Index>(raw_.definitions.size());
        if (!definitionIds_.emplace(id, index).second) {
            throw SkpError("definition id " + std::to_string(id) + " appears twice", r.at);
        }
        RawDefinition def;
        if (auto name = rec_.Find(r, kDefinitionName)) {
            def.name = rec_.Text(*name);
        }
        // A kind this reader does not know is read as a component: its
        // entities are drawn where it is placed.
        if (auto kind = rec_.Find(r, kDefinitionKind)) {
            std::uint64_t k = rec_.Int(*kind);
            def.kind = k == 1 ? DefinitionKind::Group : k == 2 ? DefinitionKind::Image : DefinitionKind::Component;
        }
        raw_.definitions.push_back(std::move(def));
        records.push_back(collection);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        ReadCollection(records[i], raw_.definitions[i].entities);
    }
}

void ModernWalker::ReadInstance(const Rec& r, bool group, RawEntities& target)
{
    RawInstance inst;
    inst.group = group;
    DrawInfo draw = ReadDrawing(rec_.Need(r, kDrawing));
    inst.hidden = draw.hidden;
    inst.layer = draw.layer;
    inst.material = draw.material;
    inst.offset = r.at;
    if (auto name = rec_.Find(r, kInstanceName)) {
        inst.name = rec_.Text(*name);
    }
    Rec transform = rec_.Need(r, kTransform);
    try {
        inst.transform = MakeTransform(rec_.Doubles<13>(transform), transform.at);
    } catch (const SkpError&) {
        // Nowhere to put it; the rest of the collection still reads.
        raw_.skipped.Add(SkipReason::InstanceUnusable, inst.name);
        return;
    }
    std::uint64_t id = rec_.Int(rec_.Need(r, kInstanceDefinition));
    target.instances.push_back(std::move(inst));
    pendingInstances_.push_back({&target, target.instances.size() - 1, id, r.at});
}

} // namespace sk::skp::modern
