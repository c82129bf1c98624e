// The export of the converter library: converts one SketchUp model into a ZVS
// file. The four UTF-16 strings are borrowed for the call; partsName may be
// null. Returns 0 on success, else a negative result code (ResultCodes.h).
// Calls are serialised: a second caller waits.
#pragma once

#include "platform/Export.h"

#include <cstdint>

TRIVCONV_EXPORT std::int32_t K2X_Convert(const char16_t* skpPath, const char16_t* tempPath, const char16_t* zvsPath,
                                         const char16_t* partsName);

// The type a caller binds the export to by name.
using K2XConvertFunc = std::int32_t (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
