// Shared helpers of the .skp reader tests: the real files and small geometry.
#pragma once

#include "sketchup/model/Model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skptest {

// Folder of the real .skp files; empty when it is not beside the project.
std::string FixtureFolder();

// Bytes of a real file by name; nothing when the folder or file is absent.
std::optional<std::vector<std::uint8_t>> LoadFixture(const std::string& name);

// Every .skp file of the folder, sorted by name.
std::vector<std::string> FixtureNames();

// Users' own models (fixtures/skp-world): names relative to that folder, the
// files of its more/ folder included ("more/x.skp"); empty or nothing when
// the folder is absent.
std::string WorldFolder();
std::vector<std::string> WorldNames();
std::optional<std::vector<std::uint8_t>> LoadWorld(const std::string& name);

// Replaces the first occurrence of `from` by `to` (same length); false when
// it is not found.
bool Patch(std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to);

// The bytes of ASCII text as UTF-16LE, as the archives store strings.
std::string Utf16(const std::string& ascii);

sk::Point3 FaceNormal(const sk::Face& face);

} // namespace skptest

#define SKP_BYTES_OR_SKIP(var, loaded, absent)                             \
    auto var##_opt = loaded;                                                \
    if (!var##_opt) {                                                       \
        GTEST_SKIP() << absent;                                             \
    }                                                                       \
    const std::vector<std::uint8_t>& var = *var##_opt

#define SKP_FIXTURE_OR_SKIP(var, name) \
    SKP_BYTES_OR_SKIP(var, skptest::LoadFixture(name), "shared .skp fixtures are not available")
#define SKP_WORLD_OR_SKIP(var, name) \
    SKP_BYTES_OR_SKIP(var, skptest::LoadWorld(name), "users' .skp files are not available")
