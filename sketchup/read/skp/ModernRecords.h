// The records of model.dat in 2021+ files: a tree of (u16 tag, u32 length,
// payload) records. The tags the reader knows, and a reader of the tree that
// checks every length against its parent.
#pragma once

#include "sketchup/read/skp/ByteCursor.h"
#include "sketchup/read/skp/SkpError.h"

#include "platform/Utf.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sk::skp::modern {

inline constexpr std::size_t kMaxModelBytes = 1u << 30;
inline constexpr std::size_t kMaxXmlBytes = 16u << 20;

// Tags of the model.dat records we read.
enum Tag : std::uint16_t {
    kModel = 500,
    kRoot = 502,
    kMaterials = 503,
    kLayers = 504,
    kDefinitions = 505,
    kEntityInfo = 1500,
    kAttributes = 1501,
    kId = 1502,
    kDrawing = 2000,
    kFrontMaterial = 2001,
    kLayerId = 2002,
    kFlags = 2003,
    kVertex = 2500,
    kPosition = 2501,
    kEdge = 3000,
    kEdgeStart = 3001,
    kEdgeEnd = 3002,
    kFace = 3500,
    kPlane = 3501,
    kLoops = 3502,
    kBackMaterial = 3503,
    kCoEdge = 4000,
    kCoEdgeEdge = 4001,
    kCoEdgeReversed = 4002,
    kLoop = 4500,
    kCoEdges = 4501,
    kCollection = 5000,
    kVertices = 5001,
    kEdges = 5002,
    kFaces = 5003,
    kComponentInstances = 5004,
    kGroups = 5005,
    kDefinition = 5500,
    kDefinitionName = 5502,
    kDefinitionKind = 5507,
    kDefinitionTable = 6000,
    kDefinitionList = 6001,
    kInstance = 6500,
    kInstanceName = 6501,
    kTransform = 6502,
    kInstanceDefinition = 6503,
    kInstanceWrapper = 7500,
    kTexturePositions = 10000,
    kFrontPosition = 10001,
    kBackPosition = 10002,
    kPosition3 = 10003,
    kPositionFlags = 10004,
    kPositionMatrix = 10005,
    kProjection = 10006,
    kMaterialTable = 12500,
    kMaterialList = 12501,
    kMaterial = 13000,
    kMaterialFolder = 13004,
    kDictionaries = 14001,
    kDictionaryList = 14002,
    kLayerTable = 15000,
    kLayerList = 15001,
    kLayer = 15500,
    kLayerName = 15501,
    kLayerHidden = 15502,
};

struct Rec {
    std::uint16_t tag = 0;
    std::size_t begin = 0;  // payload offset in model.dat
    std::size_t size = 0;
    std::size_t at = 0;     // the record's own offset
};

class Records {
public:
    explicit Records(std::span<const std::uint8_t> data) : d_(data) {}

    Rec Whole() const { return {0, 0, d_.size(), 0}; }

    // The record at the cursor, which is moved past it.
    static Rec Next(ByteCursor& in, const Rec& parent)
    {
        Rec r;
        r.at = in.fileOffset();
        r.tag = in.u16();
        const std::uint32_t length = in.u32();
        if (length > in.left()) {
            throw SkpError("record " + std::to_string(r.tag) + " overruns record " + std::to_string(parent.tag), r.at);
        }
        r.begin = in.fileOffset();
        r.size = length;
        in.skip(length);
        return r;
    }

    // Calls f on each child in turn, without gathering them first (the lists
    // of vertices, edges and faces are long).
    template <class F>
    void EachChild(const Rec& parent, F&& f) const
    {
        ByteCursor in(d_.data() + parent.begin, parent.size, parent.begin);
        while (in.left() > 0) {
            f(Next(in, parent));
        }
    }

    std::vector<Rec> Children(const Rec& parent) const
    {
        std::vector<Rec> out;
        EachChild(parent, [&](const Rec& r) { out.push_back(r); });
        return out;
    }

    // The first child with the tag; the children before it are checked on the way.
    std::optional<Rec> Find(const Rec& parent, std::uint16_t tag) const
    {
        ByteCursor in(d_.data() + parent.begin, parent.size, parent.begin);
        while (in.left() > 0) {
            const Rec r = Next(in, parent);
            if (r.tag == tag) {
                return r;
            }
        }
        return std::nullopt;
    }

    Rec Need(const Rec& parent, std::uint16_t tag) const { return Needed(parent, Find(parent, tag), tag); }

    // The child found, or the error naming what the parent lacks.
    static Rec Needed(const Rec& parent, const std::optional<Rec>& child, std::uint16_t tag)
    {
        if (!child) {
            throw SkpError("record " + std::to_string(parent.tag) + " lacks record " + std::to_string(tag), parent.at);
        }
        return *child;
    }

    // The first child with each tag, in one pass over all the children.
    template <class T, std::size_t N>
    std::array<std::optional<Rec>, N> Pick(const Rec& parent, const std::array<T, N>& tags) const
    {
        std::array<std::optional<Rec>, N> found;
        EachChild(parent, [&](const Rec& r) {
            for (std::size_t i = 0; i < N; ++i) {
                if (r.tag == tags[i] && !found[i]) {
                    found[i] = r;
                }
            }
        });
        return found;
    }

    std::optional<Rec> Path(Rec r, std::initializer_list<std::uint16_t> tags) const
    {
        for (std::uint16_t t : tags) {
            auto next = Find(r, t);
            if (!next) {
                return std::nullopt;
            }
            r = *next;
        }
        return r;
    }

    std::uint64_t Int(const Rec& r) const
    {
        if (r.size == 0 || r.size > 8) {
            throw SkpError("record " + std::to_string(r.tag) + " holds " + std::to_string(r.size) +
                               " bytes where an integer belongs",
                           r.at);
        }
        ByteCursor in(d_.data() + r.begin, r.size, r.begin);
        return in.uN(r.size);
    }

    // N finite numbers; a fixed-size array since faces and vertices read them
    // by the hundred thousand.
    template <std::size_t N>
    std::array<double, N> Doubles(const Rec& r) const
    {
        if (r.size != N * 8) {
            throw SkpError("record " + std::to_string(r.tag) + " holds " + std::to_string(r.size) + " bytes, not " +
                               std::to_string(N) + " numbers",
                           r.at);
        }
        ByteCursor in(d_.data() + r.begin, r.size, r.begin);
        std::array<double, N> out;
        for (double& v : out) {
            v = in.f64();
            if (!std::isfinite(v)) {
                throw SkpError("record " + std::to_string(r.tag) + " holds a number that is not finite", r.at);
            }
        }
        return out;
    }

    std::u16string Text(const Rec& r) const
    {
        return platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(d_.data() + r.begin), r.size));
    }

private:
    std::span<const std::uint8_t> d_;
};

} // namespace sk::skp::modern
