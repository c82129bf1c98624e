// The caller's notices of what the conversion left out or changed: each
// kind is told at most kMaxNoticesPerKind times, then once more with the
// subject "and N more".
#pragma once

#include "convert/K2XOptions.h"

#include <array>
#include <cstdint>
#include <string>

namespace k2x {

inline constexpr std::uint64_t kMaxNoticesPerKind = 100;

class NoticeReport {
public:
    NoticeReport() = default;
    NoticeReport(K2XNoticeFunc func, void* user) : m_func(func), m_user(user) {}

    // Whether anyone listens: a subject is only worth reading then.
    bool Wanted() const { return m_func != nullptr; }

    void Tell(std::uint32_t kind, const std::u16string& subject);
    void TellScaled(const std::u16string& subject, std::int32_t fromWidth, std::int32_t fromHeight,
                    std::int32_t toWidth, std::int32_t toHeight);
    // Notes that come bounded already (the reader's, per reason of its own).
    void TellUncounted(std::uint32_t kind, const std::u16string& subject);
    // One "and N more" notice for each kind that went past the bound.
    void Finish();

private:
    static constexpr std::size_t kKinds = 8;  // K2X_NOTICE_* run from 1 to 7

    void Send(const K2XNotice& notice) const { m_func(m_user, &notice); }
    bool Count(std::uint32_t kind);

    K2XNoticeFunc m_func = nullptr;
    void* m_user = nullptr;
    std::array<std::uint64_t, kKinds> m_told{};
};

} // namespace k2x
