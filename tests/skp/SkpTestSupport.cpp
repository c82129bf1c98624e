#include "SkpTestSupport.h"

#include "PathText.h"
#include "SharedFixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace skptest {

std::string FixtureFolder()
{
    const std::filesystem::path folder = test_support::SharedFixture("skp");
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) ? Utf8Of(folder) : std::string();
}

std::string WorldFolder()
{
    const std::filesystem::path folder = test_support::SharedFixture("skp-world");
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
        AddNames(Utf8Of(PathOfUtf8(folder) / "round3"), "round3/", names);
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

} // namespace skptest
