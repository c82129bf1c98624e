// The export of the converter library: converts one SketchUp model into a ZVS
// file. The four UTF-16 strings are borrowed for the call; partsName may be
// null. Returns 0 on success, else a negative result code (ResultCodes.h).
// Calls are serialised: a second caller waits, except a call from a callback
// of the conversion on its own thread, which returns -988 at once.
#pragma once

#include "convert/K2XOptions.h"
#include "platform/Export.h"

#include <cstdint>

TRIVCONV_EXPORT std::int32_t K2X_Convert(const ExportChar* skpPath, const ExportChar* tempPath, const ExportChar* zvsPath,
                                         const ExportChar* partsName);

#if defined(_WIN32)
// Portable callers hold their UTF-16 text as char16_t.
inline std::int32_t K2X_Convert(const char16_t* skpPath, const char16_t* tempPath, const char16_t* zvsPath,
                                const char16_t* partsName)
{
    return K2X_Convert(ToExportText(skpPath), ToExportText(tempPath), ToExportText(zvsPath), ToExportText(partsName));
}
#endif

// K2X_Convert with options; null options convert exactly as K2X_Convert.
TRIVCONV_EXPORT std::int32_t K2X_ConvertWithOptions(const ExportChar* skpPath, const ExportChar* tempPath,
                                                    const ExportChar* zvsPath, const ExportChar* partsName,
                                                    const K2XConvertOptions* options);

#if defined(_WIN32)
inline std::int32_t K2X_ConvertWithOptions(const char16_t* skpPath, const char16_t* tempPath, const char16_t* zvsPath,
                                           const char16_t* partsName, const K2XConvertOptions* options)
{
    return K2X_ConvertWithOptions(ToExportText(skpPath), ToExportText(tempPath), ToExportText(zvsPath),
                                  ToExportText(partsName), options);
}
#endif

// The types a caller binds the exports to by name.
using K2XConvertFunc = std::int32_t (*)(const ExportChar*, const ExportChar*, const ExportChar*, const ExportChar*);
using K2XConvertWithOptionsFunc = std::int32_t (*)(const ExportChar*, const ExportChar*, const ExportChar*,
                                                  const ExportChar*, const K2XConvertOptions*);
