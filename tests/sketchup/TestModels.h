// Helpers of the SketchUp layer's tests: model files in a scratch folder and
// small RAII holders for handles.
#pragma once

#include "ScratchFolder.h"

#include "sketchup/api/SketchUpApi.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sktest {

using test_support::ScratchFolder;

std::vector<std::uint8_t> ReadFile(const std::string& path);

// Path of a small model of the shared fixtures (fixtures/models beside the
// project); empty when it is absent.
std::string SharedModelPath(const std::string& name);

// An open model released at the end.
class OpenModel {
public:
    explicit OpenModel(const std::string& path) { result = SUModelCreateFromFile(path.c_str(), &model); }
    ~OpenModel()
    {
        if (model.ptr != nullptr) {
            SUModelRelease(&model);
        }
    }
    OpenModel(const OpenModel&) = delete;
    OpenModel& operator=(const OpenModel&) = delete;

    SUEntitiesHandle TopLevel() const;

    SUModelHandle model{};
    SUResult result = SU_ERROR_GENERIC;
};

// A string object released at the end.
class Text {
public:
    Text() { SUStringCreate(&handle); }
    ~Text() { SUStringRelease(&handle); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    std::u16string Value() const;

    SUStringHandle handle{};
};

// A mesh helper released at the end.
class Mesh {
public:
    Mesh() = default;
    ~Mesh()
    {
        if (handle.ptr != nullptr) {
            SUMeshHelperRelease(&handle);
        }
    }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<SUPoint3D> Vertices() const;
    std::vector<std::size_t> Indices() const;
    std::vector<SUSTQ> Front() const;
    std::vector<SUSTQ> Back() const;

    SUMeshHelperHandle handle{};
};

std::vector<SUFaceHandle> Faces(SUEntitiesHandle entities);
std::vector<SUGroupHandle> Groups(SUEntitiesHandle entities);
std::vector<SUComponentInstanceHandle> Instances(SUEntitiesHandle entities);

// A small model exercising every feature: see TestModels.cpp.
std::string SmallModelJson();
// Bytes of the small model's texture image.
std::vector<std::uint8_t> SmallModelImage();

} // namespace sktest
