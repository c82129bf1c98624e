/*
 * Reads TMPDIR through the path conversion, so bytes that are not UTF-8 survive.
 */
#include "platform/TempFolder.h"

#include "platform/NativePath.h"

#include <cstdlib>

namespace platform {

std::u16string TempFolder()
{
    const char* env = std::getenv("TMPDIR");
    std::u16string folder = (env && *env) ? FromNativePath(env) : u"/tmp";
    // folder is never empty here, so back() has a unit to read.
    if (folder.back() != u'/') {
        folder += u'/';
    }
    return folder;
}

} // namespace platform
