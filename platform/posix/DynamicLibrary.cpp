#include "platform/DynamicLibrary.h"

#include "platform/NativePath.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// dlopen("") would hand back the program itself; ToNativePath never gives "".
void* OpenByPath(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    if (!native) {
        return nullptr;
    }
    return ::dlopen(native->c_str(), RTLD_NOW | RTLD_LOCAL);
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
    if (fileName.find(u'/') != std::u16string_view::npos) {
        return OpenByPath(fileName);
    }
    // dlopen alone would let LD_LIBRARY_PATH win over the program's rpath;
    // the library shipped beside the program comes first, as on Windows.
    const std::u16string folder = ProgramFolder();
    if (!folder.empty()) {
        if (void* handle = OpenByPath(folder + std::u16string(fileName))) {
            return handle;
        }
    }
    return OpenByPath(fileName);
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
    std::u16string folder = FromNativePath(program.parent_path().native());
    if (folder.empty() || folder.back() != u'/') {
        folder += u'/';
    }
    return folder;
}

} // namespace platform
