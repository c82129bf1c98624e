#include "platform/DynamicLibrary.h"

#include "platform/NativePath.h"
#include "platform/win/Windows.h"

#include <vector>

namespace platform {

std::u16string SharedLibraryFileName(std::u16string_view bareName)
{
    std::u16string name(bareName);
    name += u".dll";
    return name;
}

// The system's search order for a bare name already begins with the
// program's own folder, so the name goes to LoadLibraryW as it is.
LibraryHandle OpenLibrary(std::u16string_view fileName)
{
    const std::optional<std::wstring> wide = ToWidePath(fileName);
    if (!wide) {
        return nullptr;
    }
    // A library that does not load must not stop a batch run with a box.
    DWORD previous = 0;
    const BOOL quiet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    HMODULE module = ::LoadLibraryW(wide->c_str());
    if (quiet) {
        ::SetThreadErrorMode(previous, nullptr);
    }
    return reinterpret_cast<LibraryHandle>(module);
}

void* FindSymbol(LibraryHandle library, const char* name)
{
    if (!library || !name) {
        return nullptr;
    }
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library)
{
    if (library) {
        ::FreeLibrary(static_cast<HMODULE>(library));
    }
}

std::u16string ProgramFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            std::u16string path(buffer.data(), buffer.data() + length);
            const std::size_t slash = path.find_last_of(u"\\/");
            return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
