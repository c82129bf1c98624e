// Path look-ups the Windows files share.
#pragma once

#include "platform/win/Windows.h"

#include <optional>
#include <string>

namespace platform::win {

// Opens what `path` names (a file, a folder or a device, links followed)
// only to look at it; INVALID_HANDLE_VALUE when it cannot.
HANDLE OpenToInspect(const std::wstring& path);

// The final path of an open file, links resolved, in the "\\?\" form.
std::optional<std::wstring> FinalPath(HANDLE file);

// GetFullPathNameW's answer for `path`.
std::optional<std::wstring> FullPath(const std::wstring& path);

// A full path in the "\\?\" form, which the wide calls take past MAX_PATH;
// other forms (devices, relative) unchanged.
std::wstring WithoutLengthLimit(const std::wstring& full);

} // namespace platform::win
