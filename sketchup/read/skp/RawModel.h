// What both container readers produce: entity collections that still refer to
// definitions, before groups get collections of their own.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sk::skp {

struct RawInstance {
    std::u16string name;
    Index definition = kNone;  // into RawModel::definitions
    Transform transform = kIdentityTransform;
    bool hidden = false;
    Index layer = 0;
    Index material = kNone;  // its paint
    bool group = false;
    std::size_t offset = 0;  // where it was read, for messages
};

struct RawEntities {
    std::vector<Face> faces;
    std::vector<RawInstance> instances;
};

enum class DefinitionKind { Component, Group, Image };

struct RawDefinition {
    std::u16string name;
    DefinitionKind kind = DefinitionKind::Component;
    RawEntities entities;
};

// Counts as read, before groups are given collections of their own.
struct SkpCounts {
    std::size_t faces = 0;
    std::size_t definitions = 0;
    std::size_t componentInstances = 0;
    std::size_t groupInstances = 0;
    std::size_t materials = 0;
    std::size_t texturedMaterials = 0;
    std::size_t layers = 0;
    std::size_t textureRecords = 0;  // face sides with an explicit placement
    SkipCounts skipped;
};

struct RawModel {
    RawEntities root;
    std::vector<RawDefinition> definitions;
    std::vector<Layer> layers;
    std::vector<Material> materials;
    std::size_t textureRecords = 0;
    SkipCounts skipped;  // elements the reader could not use
};

// Where each layer read went when the default layer "Layer0" was put first
// (the model keeps it at 0): added in front when the file has none, swapped
// with the first otherwise.
class LayerOrder {
public:
    Index operator()(Index read) const;

private:
    friend LayerOrder DefaultLayerFirst(std::vector<Layer>& layers);
    Index from_ = 0;
    bool added_ = false;
};
LayerOrder DefaultLayerFirst(std::vector<Layer>& layers);

SkpCounts CountRaw(const RawModel& raw);
// The counts of a model however it was read (definitions are those of
// components only; every group's collection counts its faces).
SkpCounts CountModel(const Model& model);

// Leaves out the faces that cannot be drawn (no area, or points no plane
// holds), counted in raw.skipped, so that the model checks pass on the rest.
// Loops the checks refuse outright (too short, points not finite) are kept
// for them to name.
void SkipUnusableFaces(RawModel& raw);

// Builds the model: component definitions keep one collection each, every
// group gets a collection of its own. Throws SkpError on a definition cycle
// or when the expanded model grows past sane limits.
void AssembleModel(RawModel&& raw, Model& model);

} // namespace sk::skp
