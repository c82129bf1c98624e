/*
 * Writes a destination through a temporary file beside it and moves that file into place on
 * Commit. PlanReplacement decides whether there is a site for a temporary or a file opened
 * directly. OpenTemporary creates the temporary under a random name, registers it with the table
 * of pending temporaries and tells the file observer. The calls go constructor, writes through
 * Get, then Commit or Discard. Discard can run again because each of its steps clears what it
 * undid.
 */
#include "platform/ReplacingFile.h"

#include "platform/FileCreation.h"
#include "platform/FileSystem.h"
#include "platform/PendingTemporaries.h"
#include "platform/ReplacingFileNative.h"

#include <atomic>

namespace platform {

namespace {

std::uint64_t RandomBits()
{
    // The system source is used first. The fallback mixes a time value with a counter, so two
    // calls at the same moment still differ.
    if (const std::optional<std::uint64_t> bits = detail::SystemRandomBits()) {
        return *bits;
    }
    // Without the system's random source: the moment, the process and a
    // counter, mixed.
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = detail::MomentBits() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    bits ^= bits >> 31;
    bits *= 0xBF58476D1CE4E5B9ull;
    return bits ^ (bits >> 29);
}

// Short, so that it fits wherever the destination's own name fits.
std::string TemporaryName()
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::uint64_t bits = RandomBits();
    std::string name = ".~trv";
    // Ten base-32 digits take 50 of the 64 bits, five at a time, so a name is ".~trv", then ten
    // digits, then ".tmp": 19 characters in all.
    for (int i = 0; i < 10; ++i, bits >>= 5) {
        name += kDigits[bits & 31];
    }
    return name + ".tmp";
}

} // namespace

struct ReplacingFile::Native {
    std::FILE* file = nullptr;
    detail::ReplacePlan plan;
    std::string temporary; // the file written, beside the target
    int slot = -1;

    void DropTemporary()
    {
        if (!temporary.empty()) {
            detail::RemoveTemporary(*plan.site, temporary.c_str());
        }
        ForgetTemporary(slot);
        slot = -1;
        temporary.clear();
    }

    // Creates the temporary file exclusively, under a name of its own, so
    // that concurrent writers of one destination never share one.
    bool OpenTemporary()
    {
        // A Taken name draws a new random one, for up to 100 tries, while Failed gives up at once.
        // Each failed try forgets its slot and clears the name, so a later DropTemporary removes
        // nothing.
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = TemporaryName();
            // Watched before it exists, so no moment leaves it unwatched.
            slot = RememberTemporary(*plan.site, temporary.c_str());
            const detail::Creation creation = detail::CreateTemporary(*plan.site, temporary, file);
            if (creation == detail::Creation::Created) {
                TellFileCreation(detail::TemporaryPath(*plan.site, temporary), FileRole::Temporary);
                return true;
            }
            ForgetTemporary(slot);
            slot = -1;
            temporary.clear();
            if (creation == detail::Creation::Failed) {
                return false;
            }
        }
        return false;
    }

    void Open(std::u16string_view destination)
    {
        plan = detail::PlanReplacement(destination);
        file = plan.direct;
        // When no temporary could be made, the site is reset, so nothing is later moved over the
        // destination.
        if (plan.site && !OpenTemporary()) {
            plan.site.reset();
        }
    }
};

ReplacingFile::ReplacingFile(std::u16string_view destination) : m_native(std::make_unique<Native>())
{
    m_native->Open(destination);
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

std::FILE* ReplacingFile::Get() const
{
    return m_native->file;
}

void ReplacingFile::Discard()
{
    Native& n = *m_native;
    if (n.file) {
        std::fclose(n.file);
        n.file = nullptr;
    }
    n.DropTemporary();
    n.plan.site.reset();
}

bool ReplacingFile::Commit(Sync sync)
{
    Native& n = *m_native;
    if (!n.file) {
        return false;
    }
    // ferror catches a write that failed earlier even when the flush itself succeeds.
    bool ok = std::fflush(n.file) == 0 && !std::ferror(n.file);
    // Only a temporary is synced; a file written directly is just closed.
    if (ok && sync == Sync::Yes && !n.temporary.empty()) {
        ok = SyncFile(n.file);
    }
    ok = std::fclose(n.file) == 0 && ok;
    n.file = nullptr;
    if (!n.temporary.empty() && ok) {
        // The observer hears of the target before the move gives the file its final name.
        TellFileCreation(n.plan.target, n.plan.replaces ? FileRole::Replaced : FileRole::Created);
        ok = detail::MoveIntoPlace(*n.plan.site, n.temporary, sync == Sync::Yes);
        if (ok) {
            // Clearing the name marks the temporary as moved, so the Discard below does not remove
            // the new file; after a failed move, Discard removes the temporary.
            n.temporary.clear();
        }
    }
    // Whatever the outcome, Discard frees the slot and resets the site.
    Discard();
    return ok;
}

} // namespace platform
