// The library's conversion entry point.
#include "convert/K2XConvert.h"

#include "convert/K2XConverterEx.h"
#include "convert/PartLimits.h"
#include "convert/ResultCodes.h"
#include "convert/SceneCounts.h"
#include "platform/FileCreation.h"
#include "script/ZVFrame.h"
#include "script/ZVScene.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace k2x {

namespace {

// The SketchUp session and the script library's error chain are process-wide:
// a second caller waits for the first.
std::mutex& ConversionLock()
{
    static std::mutex lock;
    return lock;
}

// The thread that holds the lock: a callback calling in again would wait for
// itself. Not a thread_local, which the leak checker cannot follow in a
// library loaded at run time.
std::atomic<std::thread::id> g_convertingThread{};

class ConvertingThread {
public:
    ConvertingThread() { g_convertingThread = std::this_thread::get_id(); }
    ~ConvertingThread() { g_convertingThread = std::thread::id(); }
    ConvertingThread(const ConvertingThread&) = delete;
    ConvertingThread& operator=(const ConvertingThread&) = delete;
};

bool OnConvertingThread()
{
    return g_convertingThread.load() == std::this_thread::get_id();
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

// The options a caller gave, each absent unless the structure's size covers it.
struct Settings {
    bool inheritMaterials = false;
    K2XProgressFunc progress = nullptr;
    void* progressUser = nullptr;
    const volatile std::uint8_t* cancel = nullptr;
    K2XNoticeFunc notice = nullptr;
    void* noticeUser = nullptr;
    K2XConvertCounts* counts = nullptr;
    K2XFileFunc file = nullptr;
    void* fileUser = nullptr;
};

template <class Field>
bool Covers(const K2XConvertOptions& options, const Field K2XConvertOptions::*field)
{
    const auto* base = reinterpret_cast<const char*>(&options);
    const auto* at = reinterpret_cast<const char*>(&(options.*field));
    return static_cast<std::size_t>(at - base) + sizeof(Field) <= options.size;
}

Settings ReadSettings(const K2XConvertOptions* options)
{
    Settings settings;
    if (options == nullptr) {
        return settings;
    }
    if (Covers(*options, &K2XConvertOptions::flags)) {
        settings.inheritMaterials = (options->flags & K2X_INHERIT_MATERIALS) != 0;
    }
    if (Covers(*options, &K2XConvertOptions::progress) && Covers(*options, &K2XConvertOptions::progressUser)) {
        settings.progress = options->progress;
        settings.progressUser = options->progressUser;
    }
    if (Covers(*options, &K2XConvertOptions::cancel)) {
        settings.cancel = options->cancel;
    }
    if (Covers(*options, &K2XConvertOptions::notice) && Covers(*options, &K2XConvertOptions::noticeUser)) {
        settings.notice = options->notice;
        settings.noticeUser = options->noticeUser;
    }
    if (Covers(*options, &K2XConvertOptions::counts)) {
        settings.counts = options->counts;
    }
    if (Covers(*options, &K2XConvertOptions::file) && Covers(*options, &K2XConvertOptions::fileUser)) {
        settings.file = options->file;
        settings.fileUser = options->fileUser;
    }
    return settings;
}

// Turns the converter's message per face into a few hundred calls of the
// caller's progress function.
class ProgressReport {
public:
    ProgressReport(const Settings& settings, std::uint64_t total)
        : m_settings(settings), m_total(total), m_step(std::max<std::uint64_t>(1, total / kReports))
    {
        m_window.window = this;
        m_window.post = [](void* self, std::uint32_t, std::uintptr_t, std::intptr_t) {
            static_cast<ProgressReport*>(self)->FaceDone();
        };
    }

    const ProgressWindow* Window() const { return &m_window; }

    // The last count, when the walk ended between two reports.
    void Finish()
    {
        if (m_reported != m_done) {
            Report();
        }
    }

private:
    static constexpr std::uint64_t kReports = 200;

    void FaceDone()
    {
        if (m_done < m_total) {
            ++m_done;
        }
        if (m_done >= m_reported + m_step) {
            Report();
        }
    }
    void Report()
    {
        m_reported = m_done;
        m_settings.progress(m_settings.progressUser, m_done, m_total);
    }

    const Settings& m_settings;
    std::uint64_t m_total;
    std::uint64_t m_step;
    std::uint64_t m_done = 0;
    std::uint64_t m_reported = 0;
    ProgressWindow m_window;
};

void TellFile(void* user, std::u16string_view path, platform::FileRole role)
{
    const Settings& settings = *static_cast<const Settings*>(user);
    const std::u16string text(path);
    const std::uint32_t kind = role == platform::FileRole::Temporary ? K2X_FILE_TEMPORARY
                               : role == platform::FileRole::Created ? K2X_FILE_CREATED
                                                                     : K2X_FILE_REPLACED;
    settings.file(settings.fileUser, text.c_str(), kind);
}

std::int32_t Convert(const char16_t* skpPath, const char16_t* tempPath, const char16_t* zvsPath,
                     const char16_t* partsName, const Settings& settings)
{
    std::optional<platform::ScopedFileObserver> fileObserver;
    if (settings.file != nullptr) {
        fileObserver.emplace(TellFile, const_cast<Settings*>(&settings));
    }
    K2XConverterEx converter(tempPath);
    const Session session(converter);
    converter.SetInheritMaterials(settings.inheritMaterials);
    converter.SetCancel(settings.cancel);
    converter.SetNotices(NoticeReport(settings.notice, settings.noticeUser));
    std::int32_t r = converter.LoadModel(skpPath);
    if (r != kOk) {
        return r;
    }
    converter.TellSkippedElements();
    // Instances placing instances can multiply a small file into more than
    // memory holds: refused before the walk builds anything.
    const PlacedCounts placed = converter.SurveyModel();
    r = K2XConverterEx::CheckPlaced(placed);
    if (r == kOk) {
        r = converter.CheckFormatLimits(partsName != nullptr ? partsName : u"");
    }
    if (r != kOk) {
        return r;
    }
    std::optional<ProgressReport> progress;
    if (settings.progress != nullptr) {
        progress.emplace(settings, placed.faces);
        converter.SetProgressWindow(progress->Window());
    }

    ZVScene scene;
    auto root = std::make_unique<ZVFrame>();
    root->m_pmid[0] = -1;
    root->m_pmid[1] = 0;
    root->SetName(partsName != nullptr ? partsName : u"");
    converter.SetPartsName(partsName != nullptr ? partsName : u"");

    SUEntitiesHandle entities{};
    if (SUModelGetEntities(converter.Model(), &entities) != SU_OK) {
        r = kUnavailable;
    } else {
        // Colours and textures get their indices before any part is built.
        converter.MapMaterialsAhead(entities, scene);
        r = converter.ConvertEntities(entities, &kIdentity, root.get(), &scene);
        if (progress) {
            progress->Finish();
        }
        converter.FinishNotices();
        // A failure in any level fails the conversion, not only one at the top.
        if (converter.FirstFailure() != kOk) {
            r = converter.FirstFailure();
        }
    }
    // Cancelled, the user expects the earlier files as they were; other
    // failures still save what was converted.
    if (settings.cancel != nullptr && *settings.cancel == 1) {
        converter.DiscardBitmaps();
        return kCancelled;
    }
    const std::int32_t committed = converter.CommitBitmaps();
    if (r == kOk) {
        r = committed;
    }
    FitPartsToRecords(*root);

    HandedOverPart handedOver(std::move(root));
    scene.SetRootPart(&handedOver);
    if (!scene.Save(zvsPath, 1)) {
        r = kSaveFailed;
    } else if (settings.counts != nullptr) {
        *settings.counts = CountScene(scene);
    }
    if (r == kOk && converter.ShownFaces() == 0) {
        converter.TellNoVisibleFaces();
    }
    return r;
}

} // namespace

} // namespace k2x

TRIVCONV_EXPORT std::int32_t K2X_ConvertWithOptions(const ExportChar* skpPath, const ExportChar* tempPath,
                                                    const ExportChar* zvsPath, const ExportChar* partsName,
                                                    const K2XConvertOptions* options)
{
    const k2x::Settings settings = k2x::ReadSettings(options);
    // Zero unless a scene is saved.
    if (settings.counts != nullptr) {
        *settings.counts = K2XConvertCounts{};
    }
    if (skpPath == nullptr || tempPath == nullptr || zvsPath == nullptr) {
        return k2x::kNullArgument;
    }
    if (k2x::OnConvertingThread()) {
        return k2x::kNestedCall;
    }
    const std::lock_guard<std::mutex> lock(k2x::ConversionLock());
    const k2x::ConvertingThread converting;
    try {
        return k2x::Convert(FromExportText(skpPath), FromExportText(tempPath), FromExportText(zvsPath),
                            FromExportText(partsName), settings);
    } catch (...) {
        if (settings.counts != nullptr) {
            *settings.counts = K2XConvertCounts{};
        }
        // Nothing was saved (the save itself never throws for a write error).
        return k2x::kSaveFailed;
    }
}

TRIVCONV_EXPORT std::int32_t K2X_Convert(const ExportChar* skpPath, const ExportChar* tempPath, const ExportChar* zvsPath,
                                         const ExportChar* partsName)
{
    return K2X_ConvertWithOptions(skpPath, tempPath, zvsPath, partsName, nullptr);
}
