#include "SkpTestSupport.h"

#include "PathText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace skptest {

std::string FixtureFolder()
{
    std::filesystem::path folder = std::filesystem::path(TRIVANE_SHARED_DIR) / "fixtures" / "skp";
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) ? Utf8Of(folder) : std::string();
}

std::string WorldFolder()
{
    std::filesystem::path folder = std::filesystem::path(TRIVANE_SHARED_DIR) / "fixtures" / "skp-world";
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) ? Utf8Of(folder) : std::string();
}

namespace {

std::optional<std::vector<std::uint8_t>> LoadFrom(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return std::nullopt;
    }
    std::ifstream in(PathOfUtf8(folder) / PathOfUtf8(name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void AddNames(const std::string& folder, const std::string& prefix, std::vector<std::string>& names)
{
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(PathOfUtf8(folder), ec)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(PathOfUtf8(folder))) {
        if (entry.path().extension() == ".skp") {
            names.push_back(prefix + Utf8Of(entry.path().filename()));
        }
    }
}

} // namespace

std::optional<std::vector<std::uint8_t>> LoadFixture(const std::string& name)
{
    return LoadFrom(FixtureFolder(), name);
}

std::vector<std::string> FixtureNames()
{
    std::vector<std::string> names;
    AddNames(FixtureFolder(), "", names);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<std::uint8_t>> LoadWorld(const std::string& name)
{
    return LoadFrom(WorldFolder(), name);
}

std::vector<std::string> WorldNames()
{
    std::vector<std::string> names;
    const std::string folder = WorldFolder();
    AddNames(folder, "", names);
    if (!folder.empty()) {
        AddNames(Utf8Of(PathOfUtf8(folder) / "more"), "more/", names);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Patch(std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to)
{
    auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end(),
                          [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    if (it == bytes.end() || from.size() != to.size()) {
        return false;
    }
    std::copy(to.begin(), to.end(), it);
    return true;
}

std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

sk::Point3 FaceNormal(const sk::Face& face)
{
    sk::Point3 n;
    const auto& p = face.outer;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const sk::Point3& a = p[i];
        const sk::Point3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return len > 0 ? sk::Point3{n.x / len, n.y / len, n.z / len} : n;
}

std::string CheckConsistent(const sk::Model& model)
{
    auto inRange = [](sk::Index i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; };
    if (model.entities.empty() || model.layers.empty()) {
        return "no top level or no layers";
    }
    std::vector<int> owners(model.entities.size(), 0);
    for (const sk::Definition& d : model.definitions) {
        if (!inRange(d.entities, model.entities.size())) {
            return "definition entities out of range";
        }
        ++owners[static_cast<std::size_t>(d.entities)];
    }
    for (const sk::Entities& e : model.entities) {
        for (const sk::Face& f : e.faces) {
            if (f.outer.size() < 3 || !inRange(f.layer, model.layers.size())) {
                return "face with fewer than 3 points or a bad layer";
            }
            for (const sk::FaceSide* side : {&f.front, &f.back}) {
                if (side->material != sk::kNone && !inRange(side->material, model.materials.size())) {
                    return "face material out of range";
                }
            }
            for (const auto* loop : {&f.outer}) {
                for (const sk::Point3& p : *loop) {
                    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                        return "point not finite";
                    }
                }
            }
        }
        for (const sk::Instance& i : e.instances) {
            if (!inRange(i.definition, model.definitions.size()) || !inRange(i.layer, model.layers.size())) {
                return "instance reference out of range";
            }
        }
        for (const sk::Group& g : e.groups) {
            if (!inRange(g.entities, model.entities.size()) || g.entities == 0 || !inRange(g.layer, model.layers.size())) {
                return "group reference out of range";
            }
            ++owners[static_cast<std::size_t>(g.entities)];
        }
    }
    for (std::size_t i = 1; i < owners.size(); ++i) {
        if (owners[i] != 1) {
            return "collection " + std::to_string(i) + " has " + std::to_string(owners[i]) + " owners";
        }
    }
    return {};
}

} // namespace skptest
