/*
 * Gives the system's temporary folder with a trailing separator, asking again with a buffer of the
 * size reported when the first is too small, and falling back to a fixed Windows folder when the
 * call fails.
 */
#include "platform/TempFolder.h"

#include "platform/win/Windows.h"

#include <vector>

namespace platform {

std::u16string TempFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length >= buffer.size()) {
        return u"C:\\Windows\\Temp\\";
    }
    std::u16string folder(buffer.data(), buffer.data() + length);
    if (folder.back() != u'\\' && folder.back() != u'/') {
        folder += u'\\';
    }
    return folder;
}

} // namespace platform
