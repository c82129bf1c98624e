/*
 * Forwards notices to the caller's function. Tell and TellScaled go through Count, which drops
 * unknown kinds and anything past kMaxNoticesPerKind while still counting it. TellUncounted skips
 * the count. Finish sends one "and N more" per kind that went over and clears the counts, so it
 * comes after a conversion's last Tell.
 */
#include "convert/NoticeReport.h"

#include "platform/Utf.h"

namespace k2x {

bool NoticeReport::Count(std::uint32_t kind)
{
    // Without a listener nothing is counted, so Finish has nothing to add.
    if (m_func == nullptr || kind >= kKinds) {
        return false;
    }
    // The counter keeps rising past the bound so Finish can report the rest: 130 tells of one kind
    // send 100, then "and 30 more".
    return ++m_told[kind] <= kMaxNoticesPerKind;
}

void NoticeReport::Tell(std::uint32_t kind, const std::u16string& subject)
{
    if (Count(kind)) {
        Send(K2XNotice{kind, subject.c_str(), 0, 0, 0, 0});
    }
}

void NoticeReport::TellScaled(const std::u16string& subject, std::int32_t fromWidth, std::int32_t fromHeight,
                              std::int32_t toWidth, std::int32_t toHeight)
{
    if (Count(K2X_NOTICE_TEXTURE_SCALED)) {
        Send(K2XNotice{K2X_NOTICE_TEXTURE_SCALED, subject.c_str(), fromWidth, fromHeight, toWidth, toHeight});
    }
}

void NoticeReport::TellUncounted(std::uint32_t kind, const std::u16string& subject)
{
    if (m_func != nullptr) {
        Send(K2XNotice{kind, subject.c_str(), 0, 0, 0, 0});
    }
}

void NoticeReport::Finish()
{
    for (std::uint32_t kind = 0; kind < kKinds; ++kind) {
        if (m_told[kind] > kMaxNoticesPerKind) {
            const std::u16string rest =
                platform::FromUtf8("and " + std::to_string(m_told[kind] - kMaxNoticesPerKind) + " more");
            Send(K2XNotice{kind, rest.c_str(), 0, 0, 0, 0});
        }
    }
    m_told = {};
}

} // namespace k2x
