#include "convert/K2XConverterEx.h"

#include "convert/ResultCodes.h"
#include "convert/SketchUpString.h"
#include "platform/Console.h"
#include "platform/NativePath.h"
#include "script/ZVFrame.h"

#include <utility>

namespace k2x {

K2XConverterEx::K2XConverterEx(std::u16string tempFolder) : K2XConverterBase(std::move(tempFolder)) {}

// A conversion that ended by an exception never put its waiting bitmaps in
// place.
K2XConverterEx::~K2XConverterEx()
{
    RemoveStagedBitmaps();
}

std::int32_t K2XConverterEx::Initialize()
{
    SUInitialize();
    SUTextureWriterCreate(&m_textureWriter);
    return kOk;
}

std::int32_t K2XConverterEx::Terminate()
{
    SUModelRelease(&m_model);
    SUTextureWriterRelease(&m_textureWriter);
    SUTerminate();
    return kOk;
}

std::int32_t K2XConverterEx::LoadModel(std::u16string path)
{
    if (path.empty()) {
        // Standard output belongs to the program that loaded the library.
        platform::WriteErrorLine(u"Please input Data");
        return kNotLoaded;
    }
    const std::optional<std::string> native = platform::ToNativePath(path);
    if (!native) {
        platform::WriteErrorLine(u"cannot open the model: its path names no file");
        return kNotLoaded;
    }
    if (SUModelCreateFromFile(native->c_str(), &m_model) != SU_OK) {
        // The result code alone cannot say what in the file was refused; the
        // reader's reason (what was met, where, which version) goes to the
        // error stream as one line.
        const std::u16string reason = ReadSketchUpString([](SUStringHandle text) { return SUModelGetOpenError(text); });
        if (!reason.empty()) {
            platform::WriteErrorLine(u"cannot open the model: " + reason);
        }
        return kNotLoaded;
    }
    // Elements the reader could not use were left out and the rest converts;
    // the user learns what was lost.
    const std::u16string skipped =
        ReadSketchUpString([this](SUStringHandle text) { return SUModelGetSkipped(m_model, text); });
    if (!skipped.empty()) {
        platform::WriteErrorLine(u"trivane: skipped " + skipped);
    }
    return kOk;
}

bool K2XConverterEx::IsVisible(SUDrawingElementHandle element, bool layer0Exception)
{
    SULayerHandle layer{};
    return VisibilityOf(element, layer0Exception, layer) == Visibility::Shown;
}

void K2XConverterEx::TellSkippedElements()
{
    if (!m_notices.Wanted()) {
        return;
    }
    const std::u16string notes =
        ReadSketchUpString([this](SUStringHandle text) { return SUModelGetSkippedNotes(m_model, text); });
    std::size_t start = 0;
    while (start < notes.size()) {
        std::size_t end = notes.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = notes.size();
        }
        m_notices.TellUncounted(K2X_NOTICE_UNUSABLE_ELEMENT, notes.substr(start, end - start));
        start = end + 1;
    }
}

bool K2XConverterEx::NameInstancePart(SUComponentInstanceHandle instance, ZVFrame& part) const
{
    part.SetName(u"SKPInstance");
    const std::u16string name =
        ReadSketchUpString([&](SUStringHandle s) { return SUComponentInstanceGetName(instance, s); });
    if (name.empty()) {
        return false;
    }
    part.SetName(name.c_str());
    return true;
}

bool K2XConverterEx::NameDefinitionPart(SUComponentDefinitionHandle definition, ZVFrame& part) const
{
    part.SetName(u"SKPComponent");
    const std::u16string name =
        ReadSketchUpString([&](SUStringHandle s) { return SUComponentDefinitionGetName(definition, s); });
    if (name.empty()) {
        return false;
    }
    part.SetName(name.c_str());
    return true;
}

void K2XConverterEx::NameGroupPart(SUGroupHandle group, ZVFrame& part) const
{
    part.SetName(u"SKPGroup");
    const std::u16string name = ReadSketchUpString([&](SUStringHandle s) { return SUGroupGetName(group, s); });
    if (!name.empty()) {
        part.SetName(name.c_str());
    }
}

} // namespace k2x
