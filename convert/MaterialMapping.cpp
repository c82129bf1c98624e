// SketchUp materials as scene colours and textures; texture images become
// bitmaps in the temporary folder.
#include "convert/K2XConverterEx.h"
#include "convert/MaterialColor.h"
#include "convert/ResultCodes.h"
#include "convert/SketchUpString.h"
#include "convert/TextureFileName.h"
#include "image/ConvertTextureImage.h"
#include "platform/Console.h"
#include "platform/FileCreation.h"
#include "platform/FileSystem.h"
#include "platform/Language.h"
#include "platform/NativePath.h"
#include "platform/ReplacingFile.h"
#include "script/ZVScene.h"
#include "sketchup/model/ModelLimits.h"

#include <cstddef>
#include <cstdint>
#include <span>


namespace k2x {

namespace {

// In the user's language, as the program's other texts.
std::u16string_view TextureNotObtainedLine()
{
    return platform::UserReadsJapanese() ? u"テクスチャが取得できませんでした。\n"
                                         : u"The texture could not be obtained.\n";
}

} // namespace

std::int32_t K2XConverterEx::FindKnownColor(const ZVMaterial& color) const
{
    const auto it = m_colorPositions.find(ColorKey(color));
    return it == m_colorPositions.end() ? -1 : it->second;
}

std::int32_t K2XConverterEx::FindKnownTexture(const ZVTexture& texture) const
{
    const auto it = m_texturePositions.find(std::u16string(texture.Name().View()));
    return it == m_texturePositions.end() ? -1 : it->second;
}

std::int32_t K2XConverterEx::MapMaterial(ZVScene& scene, SUMaterialHandle material, std::int32_t& textureIndex,
                                         std::int32_t& colorIndex)
{
    const SurveyMaterial& info = Survey().Material(material);
    if (info.Textured()) {
        return MapTexture(scene, material, info, textureIndex);
    }
    if (info.type != SU_MATERIAL_COLORED) {
        return kOk;
    }
    if (!info.colorRead) {
        return kUnavailable;
    }
    ZVMaterial color = info.color;
    std::int32_t index = FindKnownColor(color);
    if (index == -1) {
        color.SetName(info.name.c_str());
        index = scene.AddColor(&color);
        if (index >= 0) {
            m_colors.push_back(color);
            m_colorPositions.emplace(ColorKey(color), index);
        }
    }
    colorIndex = index;
    return kOk;
}

// Converts the texture's image into the bitmap. The image is converted from
// the model's memory, but under the name of a file claimed for it in the
// temporary folder, as if it were written there: the name's extension and
// length decide as they would for that file, and a folder that takes no file
// fails the same way. The claimed file is this conversion's own: it goes
// again whatever the outcome.
std::int32_t K2XConverterEx::ExportTexture(SUTextureHandle texture, std::u16string_view sourceName,
                                           const std::u16string& bitmap, const std::u16string& materialName)
{
    const std::u16string_view fileName = FileNamePart(sourceName);
    std::u16string exported;
    if (!fileName.empty() && fileName != u"." && fileName != u"..") {
        exported = TempFolder() + FileNameText(fileName);
        // Never write over a file this conversion did not create (nor over
        // the bitmap it is about to make), also not one that a conversion
        // running beside it is creating.
        exported = platform::CreateUniqueFile(exported, exported == bitmap);
        if (!exported.empty()) {
            platform::TellFileCreation(exported, platform::FileRole::Temporary);
        }
    }
    const std::uint8_t* imageBytes = nullptr;
    std::size_t imageSize = 0;
    if (exported.empty() || !platform::ToNativePath(exported) ||
        SUTextureGetImageBytes(texture, &imageBytes, &imageSize) != SU_OK) {
        if (!exported.empty() && platform::FileExists(exported)) {
            platform::RemoveFile(exported);
        }
        platform::WriteConsole(TextureNotObtainedLine());
        return kTextureNotWritten;
    }
    image::TextureImageChanges changes;
    const std::int32_t r =
        image::ConvertTextureImage(std::span<const std::uint8_t>(imageBytes, imageSize), exported, bitmap, &changes);
    platform::RemoveFile(exported);
    if (m_notices.Wanted()) {
        const std::u16string imageName(fileName);
        if (r == kTextureUnsupported) {
            m_notices.Tell(K2X_NOTICE_IMAGE_UNSUPPORTED, imageName);
        } else if (r == kOk || r == kFromPng) {
            // Told once per bitmap, so once per material and not per face.
            const std::u16string& subject = materialName.empty() ? imageName : materialName;
            if (changes.fromWidth != changes.toWidth || changes.fromHeight != changes.toHeight) {
                m_notices.TellScaled(subject, changes.fromWidth, changes.fromHeight, changes.toWidth,
                                     changes.toHeight);
            }
            if (changes.colourKey) {
                m_notices.Tell(K2X_NOTICE_ALPHA_COLOUR_KEY, subject);
            }
        }
    }
    return r;
}

std::int32_t K2XConverterEx::MapTexture(ZVScene& scene, SUMaterialHandle material, const SurveyMaterial& info,
                                        std::int32_t& textureIndex)
{
    const std::u16string& name = info.name;
    // The root part's name is the user's text: in a file name it follows the
    // material name's rule, so that no part of it can lead out of the folder.
    const std::u16string bitmap =
        TempFolder() + FileNameText(name + u"_" + SanitizeFileName(PartsName())) + u".bmp";

    std::int32_t r = kOk;
    // Only a bitmap of this conversion is reused: one left by an earlier
    // conversion may show another model's material of the same name.
    if (m_bitmapsWritten.count(bitmap) == 0) {
        // A texture that gave no bitmap gives none the next time either.
        const auto failed = m_failedTextures.find(material.ptr);
        if (failed != m_failedTextures.end()) {
            return failed->second;
        }
        // The bitmap's name is claimed first. Where it is taken (an earlier
        // bitmap, a link) the bitmap is written beside it and put in place
        // only when the scene is saved, so that a cancelled conversion leaves
        // the earlier file as it was. Where it cannot be claimed the export
        // fails as it would have.
        const std::u16string claimed = platform::CreateUniqueFile(bitmap);
        if (!claimed.empty()) {
            platform::TellFileCreation(claimed, claimed == bitmap ? platform::FileRole::Created
                                                                  : platform::FileRole::Temporary);
        }
        const std::u16string& written = claimed.empty() ? bitmap : claimed;
        SUTextureHandle texture{};
        SUMaterialGetTexture(material, &texture);
        const std::u16string sourceName =
            ReadSketchUpString([&](SUStringHandle s) { return SUTextureGetFileName(texture, s); });
        r = ExportTexture(texture, sourceName, written, info.rawName);
        if (r != kOk && r != kFromPng) {
            if (!claimed.empty()) {
                platform::RemoveFile(claimed);
            }
            m_failedTextures.emplace(material.ptr, r);
            if (r != kTextureUnsupported) {
                return r;
            }
        } else {
            m_bitmapsWritten.insert(bitmap);
            if (claimed == bitmap) {
                m_newBitmaps.push_back(bitmap);
            } else if (!claimed.empty()) {
                m_stagedBitmaps.emplace_back(claimed, bitmap);
            }
        }
    }

    if (r != kTextureUnsupported) {
        ZVTexture entry;
        entry.SetFileName(bitmap.c_str());
        entry.SetName(name.c_str());
        std::int32_t index = FindKnownTexture(entry);
        if (index == -1) {
            index = scene.AddTexture(&entry);
            if (index >= 0) {
                m_textures.push_back(entry);
                m_texturePositions.emplace(name, index);
            }
        }
        textureIndex = index;
    }
    return r;
}

std::int32_t K2XConverterEx::CommitBitmaps()
{
    std::int32_t r = kOk;
    for (const auto& [written, destination] : m_stagedBitmaps) {
        // Written through the destination as any output is, so that a link
        // stays a link and a replaced file keeps its permissions.
        const auto bytes = platform::ReadWholeFile(written, sk::ModelLimits::kMaxImageBytes);
        platform::ReplacingFile output(destination);
        std::FILE* file = output.Get();
        const bool ok = bytes && file != nullptr &&
                        (bytes->empty() || std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size()) &&
                        output.Commit();
        platform::RemoveFile(written);
        if (!ok && r == kOk) {
            r = kTextureEncodeFailed;
        }
    }
    m_stagedBitmaps.clear();
    m_newBitmaps.clear();
    return r;
}

void K2XConverterEx::RemoveStagedBitmaps()
{
    for (const auto& staged : m_stagedBitmaps) {
        platform::RemoveFile(staged.first);
    }
    m_stagedBitmaps.clear();
}

void K2XConverterEx::DiscardBitmaps()
{
    RemoveStagedBitmaps();
    for (const std::u16string& bitmap : m_newBitmaps) {
        platform::RemoveFile(bitmap);
    }
    m_newBitmaps.clear();
}

} // namespace k2x
