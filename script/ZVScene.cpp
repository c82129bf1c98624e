/*
 * Holds every list of a scene file and writes them out as one tagged stream. Add and Set calls
 * name any unnamed argument, then store an owned copy in a vector of unique_ptr; nothing is
 * written until Save. Save calls WriteToFile, which attaches a ZVFileStream to a replacing file,
 * runs Write and commits only on success. Save catches any ZVScriptError raised along the way,
 * optionally logs it, and reports false. Write emits the sections in a fixed order between the
 * format number and the EXIT tag.
 */
#include "script/ZVScene.h"

#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"
#include "platform/Utf.h"
#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVFileStream.h"
#include "script/ZVStream.h"

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

// The default name format with its one %d replaced by the number.
std::u16string DefaultName(std::u16string_view format, std::size_t number)
{
    // Format "Light %d" with number 3 becomes "Light 3"; only the first %d is replaced. The digits
    // are ASCII, so widening each char to char16_t keeps them exact.
    std::u16string name(format);
    const std::size_t at = name.find(u"%d");
    const std::string digits = std::to_string(number);
    name.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    return name;
}

void NameIfUnnamed(ZVScriptObject& object, std::u16string_view name)
{
    // Only empty names are filled in. This changes the caller's object, not just the stored copy.
    if (object.Name().GetLength() == 0) {
        const std::u16string text(name);
        object.SetName(text.c_str());
    }
}

// Appends the copy, answering its index, or -1 when there is none.
template <class T>
int Append(std::vector<std::unique_ptr<T>>& list, T* copy)
{
    if (!copy) {
        return -1;
    }
    // The list takes ownership of the raw pointer.
    list.emplace_back(copy);
    return static_cast<int>(list.size() - 1);
}

// Names an unnamed element from the list's default name, then keeps a copy.
template <class T, class Arg>
int AddNamed(std::vector<std::unique_ptr<T>>& list, Arg* element, std::u16string_view format)
{
    if (!element) {
        return -1;
    }
    // Numbering starts at 1: with two elements already stored, the next one is named with 3.
    NameIfUnnamed(*element, DefaultName(format, list.size() + 1));
    // Sensors are copied by copy construction; every other list uses Clone.
    if constexpr (std::is_same_v<T, ZVSensorUnit>) {
        return Append(list, new ZVSensorUnit(*element));
    } else {
        return Append(list, element->Clone());
    }
}

template <class List>
void WriteCounted(ZVStream& stream, const char (&tag)[5], const List& list)
{
    const std::uint16_t count = script::CheckedCount(list.size());
    // An empty list writes nothing at all, not even its tag.
    if (count == 0) {
        return;
    }
    script::WriteTag(stream, tag);
    stream.WriteUInt16(count);
    for (const auto& element : list) {
        element->Write(stream);
    }
}

} // namespace

ZVScene::~ZVScene()
{
    // Members are released in this explicit order, root part first, before the implicit member
    // destruction runs.
    m_rootPart.reset();
    m_parts.clear();
    m_backgrounds.clear();
    m_guidePaths.clear();
    m_lights.clear();
    m_colors.clear();
    m_sensors.clear();
    m_textures.clear();
    m_viewpoints.clear();
}

void ZVScene::Write(ZVStream& stream)
{
    script::WriteLevel([] { return std::u16string_view(script::msg::kScene); }, [&] {
        WriteHeader(stream);
        stream.WriteTag('S', 'H', 'A', 'P');
        WriteUnitSection(stream);
        WriteColorSection(stream);
        WriteTextureSection(stream);
        WritePartSection(stream);
        WriteLightSection(stream);
        WriteViewSection(stream);
        WriteBackgroundSection(stream);
        WriteGuidePathSection(stream);
        WriteSensorSection(stream);
        WriteGrdwSection(stream);
        WriteGintSection(stream);
        WriteThckSection(stream);
        WriteEnvmSection(stream);
        stream.WriteTag('E', 'X', 'I', 'T');
    });
}

bool ZVScene::Save(const char16_t* path, int mode)
{
    // With the marker file present, each save starts a fresh log.
    if (std::FILE* marker = platform::OpenFile(script::msg::kAccessMarkerFile, "r+b")) {
        std::fclose(marker);
        platform::RemoveFile(script::msg::kErrorLogFile);
    }
    try {
        WriteToFile(path, mode);
        return true;
    } catch (const ZVScriptError& error) {
        // Any nonzero value enables the log.
        if (m_errorLogEnabled != 0) {
            WriteErrorLog(error.GetMessage());
        }
        return false;
    }
}

void ZVScene::WriteToFile(const char16_t* path, int /*mode*/)
{
    // A failed save must not take an earlier file with it.
    platform::ReplacingFile output(path ? path : u"");
    ZVFileStream stream;
    if (!stream.Attach(output.Get())) {
        script::Raise(script::msg::kFileOpenFailed);
    }
    Write(stream);
    const bool written = stream.Close();
    // Commit is reached only after Write has finished; a Raise inside Write leaves the output
    // uncommitted. A failed Close or Commit is reported as a write failure.
    if (!written || !output.Commit(platform::ReplacingFile::Sync::Yes)) {
        script::Raise(script::msg::kFileWriteFailed);
    }
}

void ZVScene::WriteErrorLog(const char16_t* message)
{
    std::FILE* log = platform::OpenFile(script::msg::kErrorLogFile, "w");
    // If the log cannot be opened, the message is not added to the error chain either.
    if (!log) {
        return;
    }
    // The message joins the chain first, so the line written includes it.
    AppendErrorChain(message);
    // UTF-8, so the Japanese texts read the same everywhere.
    const std::string line = platform::ToUtf8(GetErrorChain()) + "\n";
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log);
}

void ZVScene::SetUnit(std::uint16_t unit)
{
    m_unit = unit;
}

void ZVScene::SetRootPart(ZVFrame* part)
{
    // Null clears the root, and WritePartSection will then raise.
    if (!part) {
        m_rootPart.reset();
        return;
    }
    NameIfUnnamed(*part, script::msg::kNewPart);
    // The scene keeps the Clone; the caller still owns part.
    m_rootPart.reset(part->Clone());
}

void ZVScene::AddPart(ZVFrame* part)
{
    if (part) {
        NameIfUnnamed(*part, script::msg::kNewPart);
        // Unlike the other Add calls, this one returns no index.
        Append(m_parts, part->Clone());
    }
}

int ZVScene::AddColor(ZVMaterial* color)
{
    return AddNamed(m_colors, color, script::msg::kNewColor);
}

int ZVScene::AddTexture(ZVTexture* texture)
{
    // Textures and backgrounds are stored without default names.
    return texture ? Append(m_textures, texture->Clone()) : -1;
}

int ZVScene::AddLight(ZVSceneElement* light)
{
    return AddNamed(m_lights, light, script::msg::kNewLight);
}

int ZVScene::AddViewpoint(ZVSceneElement* viewpoint)
{
    return AddNamed(m_viewpoints, viewpoint, script::msg::kNewViewpoint);
}

int ZVScene::AddBackground(ZVTexture* background)
{
    return background ? Append(m_backgrounds, background->Clone()) : -1;
}

int ZVScene::AddGuidePath(ZVSceneElement* guidePath)
{
    return AddNamed(m_guidePaths, guidePath, script::msg::kNewGuidePath);
}

int ZVScene::AddSensor(ZVSensorUnit* sensor)
{
    return AddNamed(m_sensors, sensor, script::msg::kNewSensor);
}

void ZVScene::SetViewValues(float first, float second)
{
    m_viewValues[0] = first;
    m_viewValues[1] = second;
}

void ZVScene::ClearParts() { m_parts.clear(); }
void ZVScene::ClearColors() { m_colors.clear(); }
void ZVScene::ClearTextures() { m_textures.clear(); }
void ZVScene::ClearLights() { m_lights.clear(); }
void ZVScene::ClearViewpoints() { m_viewpoints.clear(); }
void ZVScene::ClearBackgrounds() { m_backgrounds.clear(); }
void ZVScene::ClearGuidePaths() { m_guidePaths.clear(); }
void ZVScene::ClearSensors() { m_sensors.clear(); }

void ZVScene::SetErrorLogEnabled(int enabled)
{
    m_errorLogEnabled = enabled;
}

void ZVScene::WriteHeader(ZVStream& stream)
{
    stream.WriteInt32(m_formatNumber);
}

void ZVScene::WriteUnitSection(ZVStream& stream)
{
    script::WriteLevel([] { return std::u16string_view(script::msg::kUnitSection); }, [&] {
        stream.WriteTag('U', 'N', 'I', 'T');
        stream.WriteUInt16(m_unit);
    });
}

void ZVScene::WriteColorSection(ZVStream& stream)
{
    script::WriteLevel([] { return std::u16string_view(script::msg::kColorSection); },
                       [&] { WriteCounted(stream, "COLR", m_colors); });
}

void ZVScene::WriteTextureSection(ZVStream& stream)
{
    script::WriteLevel([] { return std::u16string_view(script::msg::kTextureSection); },
                       [&] { WriteCounted(stream, "TXTR", m_textures); });
}

void ZVScene::WritePartSection(ZVStream& stream)
{
    script::WriteLevel([] { return std::u16string_view(script::msg::kPartSection); }, [&] {
        if (!m_rootPart) {
            // A scene without a root part cannot be written.
            script::Raise(script::msg::kNoRootPart);
        }
        m_rootPart->Write(stream);
        // The root part is always written first, then the other parts in the order they were
        // added.
        for (const auto& part : m_parts) {
            part->Write(stream);
        }
    });
}

void ZVScene::WriteLightSection(ZVStream& stream)
{
    // This check runs before anything is written, and exactly 16 lights still pass.
    if (m_lights.size() > kMaxLights) {
        script::Raise(script::msg::kTooManyLights);
    }
    WriteCounted(stream, "LIGT", m_lights);
}

void ZVScene::WriteViewSection(ZVStream& stream)
{
    const std::uint16_t count = script::CheckedCount(m_viewpoints.size());
    // The view values are written only when there is at least one viewpoint.
    if (count == 0) {
        return;
    }
    script::WriteTag(stream, "VIEW");
    stream.WriteFloat(m_viewValues[0]);
    stream.WriteFloat(m_viewValues[1]);
    stream.WriteUInt16(count);
    for (const auto& viewpoint : m_viewpoints) {
        viewpoint->Write(stream);
    }
}

void ZVScene::WriteBackgroundSection(ZVStream& stream)
{
    // Each background gets its own BACK tag and no count, so zero backgrounds write nothing.
    for (const auto& background : m_backgrounds) {
        script::WriteTag(stream, "BACK");
        background->Write(stream);
    }
}

void ZVScene::WriteGuidePathSection(ZVStream& stream)
{
    WriteCounted(stream, "LEAD", m_guidePaths);
}

void ZVScene::WriteSensorSection(ZVStream& stream)
{
    WriteCounted(stream, "SENS", m_sensors);
}

void ZVScene::WriteGrdwSection(ZVStream& stream)
{
    std::uint16_t counts[3];
    for (int i = 0; i < 3; ++i) {
        counts[i] = script::CheckedCount(m_grdwLists[i].size());
    }
    // The section is skipped only when all three lists are empty. For example, sizes 2, 0, 1 write
    // the tag, then 2 and two floats, then 0, then 1 and one float.
    if (counts[0] + counts[1] + counts[2] == 0) {
        return;
    }
    script::WriteTag(stream, "GRDW");
    for (int i = 0; i < 3; ++i) {
        stream.WriteUInt16(counts[i]);
        for (float v : m_grdwLists[i]) {
            stream.WriteFloat(v);
        }
    }
}

void ZVScene::WriteGintSection(ZVStream& stream)
{
    // The default of -1 keeps this section out until a positive value is set.
    if (m_gintValue > 0.0f) {
        script::WriteTag(stream, "GINT");
        stream.WriteFloat(m_gintValue);
    }
}

void ZVScene::WriteThckSection(ZVStream& stream)
{
    // For example, {1, 0, 2} is written and {1, 0, 0} is not; the defaults of -1 write nothing.
    if (m_thckValues[0] > 0.0f && (m_thckValues[1] > 0.0f || m_thckValues[2] > 0.0f)) {
        script::WriteTag(stream, "THCK");
        for (float v : m_thckValues) {
            stream.WriteFloat(v);
        }
    }
}

void ZVScene::WriteEnvmSection(ZVStream& stream)
{
    // This section is always written. The default of -1 gives 0, -1, 0, 0, and any value of 0 or
    // more leads with 1.
    script::WriteTag(stream, "ENVM");
    stream.WriteInt32(m_envmValue >= 0 ? 1 : 0);
    stream.WriteInt32(m_envmValue);
    stream.WriteInt32(0);
    stream.WriteInt32(0);
}
