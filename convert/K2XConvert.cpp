// The library's conversion entry point.
#include "convert/K2XConvert.h"

#include "convert/K2XConverterEx.h"
#include "convert/PartLimits.h"
#include "convert/ResultCodes.h"
#include "script/ZVFrame.h"
#include "script/ZVScene.h"

#include <memory>
#include <mutex>

namespace k2x {

namespace {

// The SketchUp session and the script library's error chain are process-wide:
// a second caller waits for the first.
std::mutex& ConversionLock()
{
    static std::mutex lock;
    return lock;
}

// Ends the SketchUp session on every way out, exceptions included.
class Session {
public:
    explicit Session(K2XConverterEx& converter) : m_converter(converter) { m_converter.Initialize(); }
    ~Session() { m_converter.Terminate(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    K2XConverterEx& m_converter;
};

// Hands a finished part tree to the scene, which keeps a "copy" of what it is
// given: the copy is the tree itself, since the builder drops it right after.
class HandedOverPart : public ZVFrame {
public:
    explicit HandedOverPart(std::unique_ptr<ZVFrame> part) : m_part(std::move(part))
    {
        ZVFrame::SetName(m_part->Name().GetBuffer());
    }

    void SetName(const char16_t* name) override
    {
        ZVFrame::SetName(name);
        m_part->SetName(name);
    }
    ZVFrame* Clone() const override { return m_part ? m_part.release() : new ZVFrame(); }

private:
    mutable std::unique_ptr<ZVFrame> m_part;
};

std::int32_t Convert(const char16_t* skpPath, const char16_t* tempPath, const char16_t* zvsPath,
                     const char16_t* partsName)
{
    K2XConverterEx converter(tempPath);
    const Session session(converter);
    std::int32_t r = converter.LoadModel(skpPath);
    if (r == kOk) {
        r = converter.CheckFormatLimits(partsName != nullptr ? partsName : u"");
    }
    if (r != kOk) {
        return r;
    }

    ZVScene scene;
    auto root = std::make_unique<ZVFrame>();
    root->m_pmid[0] = -1;
    root->m_pmid[1] = 0;
    root->SetName(partsName != nullptr ? partsName : u"");
    converter.m_strPartsName = partsName != nullptr ? partsName : u"";

    SUEntitiesHandle entities{};
    if (SUModelGetEntities(converter.m_model, &entities) != SU_OK) {
        r = kUnavailable;
    } else {
        r = converter.ConvertEntities(entities, &kIdentity, root.get(), &scene);
        // A failure in any level fails the conversion, not only one at the top.
        if (converter.FirstFailure() != kOk) {
            r = converter.FirstFailure();
        }
    }
    FitPartsToRecords(*root);

    HandedOverPart handedOver(std::move(root));
    scene.SetRootPart(&handedOver);
    if (!scene.Save(zvsPath, 1)) {
        r = kSaveFailed;
    }
    return r;
}

} // namespace

} // namespace k2x

TRIVCONV_EXPORT std::int32_t K2X_Convert(const ExportChar* skpPath, const ExportChar* tempPath, const ExportChar* zvsPath,
                                         const ExportChar* partsName)
{
    if (skpPath == nullptr || tempPath == nullptr || zvsPath == nullptr) {
        return k2x::kNullArgument;
    }
    const std::lock_guard<std::mutex> lock(k2x::ConversionLock());
    try {
        return k2x::Convert(FromExportText(skpPath), FromExportText(tempPath), FromExportText(zvsPath),
                            FromExportText(partsName));
    } catch (...) {
        // Nothing was saved (the save itself never throws for a write error).
        return k2x::kSaveFailed;
    }
}
