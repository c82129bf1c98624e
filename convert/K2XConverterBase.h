// What every converter of one conversion has: the temporary folder, the root
// part name, and the caller's cancel flag and progress window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace k2x {

// Where progress goes: one message per face is posted to `window` through
// `post` (a window handle and PostMessage on a desktop).
struct ProgressWindow {
    void* window = nullptr;
    void (*post)(void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = nullptr;
};

inline constexpr std::uint32_t kProgressMessage = 1025;  // first user message + 1

class K2XConverterBase {
public:
    explicit K2XConverterBase(std::u16string tempFolder);
    K2XConverterBase(const K2XConverterBase&) = delete;
    K2XConverterBase& operator=(const K2XConverterBase&) = delete;
    virtual ~K2XConverterBase();

    // Start and end the SketchUp session; not supported here (-986).
    virtual std::int32_t Initialize();
    virtual std::int32_t Terminate();

    const std::u16string& TempFolder() const { return m_strTempFolder; }
    const std::u16string& PartsName() const { return m_strPartsName; }
    void SetPartsName(std::u16string name) { m_strPartsName = std::move(name); }
    // The walk stops when this points to 1.
    void SetCancel(const volatile std::uint8_t* cancel) { m_pCancel = cancel; }
    bool Cancelled() const { return m_pCancel != nullptr && *m_pCancel == 1; }
    void SetProgressWindow(const ProgressWindow* window) { m_hProgressWnd = window; }

protected:
    // One message per face handle of the walk.
    void PostFaceDone() const
    {
        if (m_hProgressWnd != nullptr && m_hProgressWnd->post != nullptr) {
            m_hProgressWnd->post(m_hProgressWnd->window, kProgressMessage, 1, 0);
        }
    }

private:
    std::u16string m_strTempFolder;
    std::u16string m_strPartsName;
    const volatile std::uint8_t* m_pCancel = nullptr;
    const ProgressWindow* m_hProgressWnd = nullptr;
};

} // namespace k2x
