#include "convert/PartLimits.h"

#include "script/Messages.h"
#include "script/ZVFrame.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace k2x {

namespace {

// Units a name can have in a record.
constexpr std::size_t kMaxNameUnits = 0xFFFF;

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::size_t CeilDiv(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

// Moves the records beyond the part's counts into extra parts.
void FitPart(ZVFrame& part)
{
    constexpr std::size_t L = kMaxPartEntries;
    if (part.GetShapeCount() > L) {
        // Empty meshes would be dropped on writing anyway; they must not
        // make a part that fits look full.
        part.RemoveInvalidShapes();
    }
    // Shape objects first, then the meshes held in bulk: the order they are
    // written in.
    const std::size_t objects = part.GetShapeCount();
    const std::size_t shapes = objects + part.GetMeshCount();
    const std::size_t children = part.GetChildCount();
    if (shapes <= L && children <= L) {
        return;
    }
    // Each extra part takes up to L shapes and L children, and takes one of
    // the part's own places for children.
    const std::size_t forShapes = shapes > L ? CeilDiv(shapes, L) - 1 : 0;
    const std::size_t forChildren = children > L ? CeilDiv(children - L, L - 1) : 0;
    const std::size_t extras = std::max(forShapes, forChildren);

    std::vector<std::unique_ptr<ZVPrimitiveShape>> movedShapes = part.TakeShapes(L);
    const script::MeshArena movedMeshes = part.TakeMeshes(objects < L ? L - objects : 0);
    std::vector<std::unique_ptr<ZVFrame>> movedChildren = part.TakeChildren(L - extras);
    const std::u16string name(part.Name().View());
    for (std::size_t i = 0; i < extras; ++i) {
        auto extra = std::make_unique<ZVFrame>();
        extra->m_pmid[0] = -1;
        extra->m_pmid[1] = 0;
        extra->SetName(ExtraPartName(name, i + 2).c_str());
        for (std::size_t k = i * L; k < movedShapes.size() && k < (i + 1) * L; ++k) {
            extra->AddShape(movedShapes[k].release());
        }
        // Moved positions past the shape objects are meshes of the arena.
        const std::size_t first = std::max(i * L, movedShapes.size()) - movedShapes.size();
        const std::size_t end = std::min((i + 1) * L, movedShapes.size() + movedMeshes.MeshCount());
        if (end > first + movedShapes.size()) {
            script::MeshArena meshes;
            meshes.Append(movedMeshes, first, end - movedShapes.size() - first);
            extra->AddMeshes(std::move(meshes));
        }
        for (std::size_t k = i * L; k < movedChildren.size() && k < (i + 1) * L; ++k) {
            extra->AddChild(movedChildren[k].release());
        }
        part.AddChild(extra.release());
    }
}

} // namespace

std::u16string ExtraPartName(std::u16string_view name, std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::u16string suffix = u" (";
    suffix.append(digits.begin(), digits.end());
    suffix += u")";
    std::u16string base(name.empty() ? std::u16string_view(script::msg::kNewPart) : name);
    if (base.size() + suffix.size() > kMaxNameUnits) {
        std::size_t keep = kMaxNameUnits - suffix.size();
        // Never keep half of a surrogate pair.
        if (keep > 0 && IsLowSurrogate(base[keep])) {
            --keep;
        }
        base.resize(keep);
    }
    return base + suffix;
}

void FitPartsToRecords(ZVFrame& root)
{
    // Without recursion: part trees can be very deep.
    std::vector<ZVFrame*> pending = {&root};
    while (!pending.empty()) {
        ZVFrame& part = *pending.back();
        pending.pop_back();
        FitPart(part);
        for (std::size_t i = 0; i < part.GetChildCount(); ++i) {
            pending.push_back(&part.GetChild(i));
        }
    }
}

} // namespace k2x
