/*
 * Loads shared libraries on Linux through dlopen. SharedLibraryFileName builds lib<name>.so, and
 * OpenLibrary tries the program's own folder before the normal search for bare names.
 * ProgramFolder finds that folder from /proc/self/exe and ends it with a slash, so a file name can
 * be appended directly.
 */
#include "platform/DynamicLibrary.h"

#include "platform/Utf.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

void* OpenByUtf8Path(const std::string& path)
{
    // A NUL inside the text would cut short the name that c_str passes to dlopen, so such names,
    // like empty ones, load nothing.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here. RTLD_LOCAL keeps
    // the library's symbols out of later loads.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

std::u16string SharedLibraryFileName(std::u16string_view bareName)
{
    std::u16string name = u"lib";
    name += bareName;
    name += u".so";
    return name;
}

LibraryHandle OpenLibrary(std::u16string_view fileName)
{
    const std::string narrow = ToUtf8(fileName);
    if (narrow.find('/') != std::string::npos) {
        return OpenByUtf8Path(narrow);
    }
    // dlopen alone would let LD_LIBRARY_PATH win over the program's rpath;
    // the library shipped beside the program comes first, as on Windows.
    const std::u16string folder = ProgramFolder();
    if (!folder.empty()) {
        if (void* handle = OpenByUtf8Path(ToUtf8(folder) + narrow)) {
            return handle;
        }
    }
    return OpenByUtf8Path(narrow);
}

void* FindSymbol(LibraryHandle library, const char* name)
{
    if (!library || !name) {
        return nullptr;
    }
    return ::dlsym(library, name);
}

void CloseLibrary(LibraryHandle library)
{
    if (library) {
        ::dlclose(library);
    }
}

std::u16string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) {
        return {};
    }
    std::u16string folder = FromUtf8(program.parent_path().string());
    if (folder.empty() || folder.back() != u'/') {
        folder += u'/';
    }
    return folder;
}

} // namespace platform
