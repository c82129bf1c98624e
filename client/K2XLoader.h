// The converter library bound at run time: the program never links it, it
// loads it by file name and finds K2X_Convert by name.
#pragma once

#include "client/K2XParams.h"
#include "convert/K2XOptions.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>

// The converter's entry point: model path, temporary folder, output path,
// root part name (zero-terminated UTF-16, borrowed for the call); 0 is success.
extern "C" {
using K2XConvertFunc = std::int32_t (*)(const char16_t* skpPath, const char16_t* tempPath,
                                         const char16_t* zvsPath, const char16_t* partsName);
// The same with options; libraries before it lack this export.
using K2XConvertWithOptionsFunc = std::int32_t (*)(const char16_t* skpPath, const char16_t* tempPath,
                                                    const char16_t* zvsPath, const char16_t* partsName,
                                                    const K2XConvertOptions* options);
}

// The converter library's bare name; the platform adds its own prefix and suffix.
inline constexpr char16_t kConverterLibraryName[] = u"Trivconv64";

// Result codes of the program itself.
inline constexpr std::int32_t kResultNotBound = -997;
inline constexpr std::int32_t kResultMissingPath = -999;

class CK2XLoader {
public:
    CK2XLoader() = default;
    CK2XLoader(const CK2XLoader&) = delete;
    CK2XLoader& operator=(const CK2XLoader&) = delete;
    ~CK2XLoader(); // releases a library still held

    // Loads the converter library unless it is loaded already and looks up
    // K2X_Convert and K2X_ConvertWithOptions. Failures are not reported
    // here: they leave nulls.
    void Bind();
    void Release();

    // Fills an empty temporary folder with the system's, then tells whether
    // both the model path and the output path are set.
    bool CanConvert();

    // -997 when not bound, -999 when CanConvert says no, else the converter's
    // result. Inherited materials and notices go through the extended export;
    // a library without it converts as K2X_Convert does, telling nothing.
    std::int32_t Convert();

    CK2XParams m_params;
    // Told of the conversion's notices when set.
    K2XNoticeFunc m_pfnNotice = nullptr;
    void* m_noticeUser = nullptr;
    platform::LibraryHandle m_hModule = nullptr;
    K2XConvertFunc m_pfnConvert = nullptr;
    K2XConvertWithOptionsFunc m_pfnConvertWithOptions = nullptr;
};
