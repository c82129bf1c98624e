// The system's temporary folder, with a trailing separator.
#pragma once

#include <string>

namespace platform {

// $TMPDIR when set and not empty, else /tmp; always ends in "/".
std::u16string TempFolder();

} // namespace platform
