// The system's temporary folder, with a trailing separator.
#pragma once

#include <string>

namespace platform {

// Linux: $TMPDIR when set and not empty, else /tmp; always ends in "/".
// Windows: the folder GetTempPathW answers, which ends in a backslash.
std::u16string TempFolder();

} // namespace platform
