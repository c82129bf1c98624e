// Marks the few functions the converter library exports with C linkage, and
// gives their UTF-16 parameters the system's type: wchar_t on Windows (a
// UTF-16 unit there), char16_t elsewhere. Portable code holds char16_t; the
// two share size and alignment on Windows, so texts cross without a copy.
#pragma once

#if defined(_WIN32)
#define TRIVCONV_EXPORT extern "C" __declspec(dllexport)
using ExportChar = wchar_t;
#else
#define TRIVCONV_EXPORT extern "C" __attribute__((visibility("default")))
using ExportChar = char16_t;
#endif

static_assert(sizeof(ExportChar) == sizeof(char16_t) && alignof(ExportChar) == alignof(char16_t),
              "an export's text must be the portable UTF-16 units as they are");

// The same units seen from the other side of the export.
inline const char16_t* FromExportText(const ExportChar* text)
{
    return reinterpret_cast<const char16_t*>(text);
}
inline const ExportChar* ToExportText(const char16_t* text)
{
    return reinterpret_cast<const ExportChar*>(text);
}
