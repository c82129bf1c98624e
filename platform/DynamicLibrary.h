// Loading a shared library at run time and finding its exports by name.
// Linux uses dlopen/dlsym/dlclose; the Windows build puts LoadLibraryW,
// GetProcAddress and FreeLibrary behind the same functions.
#pragma once

#include <string>
#include <string_view>

namespace platform {

using LibraryHandle = void*;

// The platform's file name of a library given by its bare name:
// "Trivconv64" gives "libTrivconv64.so" here and "Trivconv64.dll" on Windows.
std::u16string SharedLibraryFileName(std::u16string_view bareName);

// Loads a library. A bare file name is looked for in the running program's
// own folder first, then by the platform's library search; a name with a
// folder is loaded as given. Null when it does not load (nothing is reported).
// The caller owns the handle and gives it back with CloseLibrary.
LibraryHandle OpenLibrary(std::u16string_view fileName);

// Address of an export by its narrow name; null for a null handle or a
// missing export.
void* FindSymbol(LibraryHandle library, const char* name);

// Releases a handle from OpenLibrary; null is ignored.
void CloseLibrary(LibraryHandle library);

// Folder of the running program with a trailing separator; empty when it
// cannot be told.
std::u16string ProgramFolder();

} // namespace platform
