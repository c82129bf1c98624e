// State of one conversion: the temporary folder and root part name, the
// colours and textures added to the scene so far, and the mesh groups of the
// level being converted.
#pragma once

#include "convert/MeshGroup.h"
#include "script/ZVMaterial.h"
#include "script/ZVTexture.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    std::u16string m_strTempFolder;
    std::u16string m_strPartsName;
    // The walk stops when this points to 1.
    const volatile std::uint8_t* m_pCancel = nullptr;
    const ProgressWindow* m_hProgressWnd = nullptr;
    // Copies of what was added to the scene: positions equal scene indices.
    std::vector<ZVMaterial> m_colors;
    std::vector<ZVTexture> m_textures;
    MeshGroupList m_singleTextured;
    MeshGroupList m_singleColored;
    MeshGroupList m_doubleTextured;
    MeshGroupList m_doubleColored;
    std::unique_ptr<MeshGroup> m_pPlain;
    // Lowest vertex index the side being built received in its mesh.
    std::int32_t m_nSideFirstVertex = INT_MAX;

protected:
    bool Cancelled() const { return m_pCancel != nullptr && *m_pCancel == 1; }
};

} // namespace k2x
