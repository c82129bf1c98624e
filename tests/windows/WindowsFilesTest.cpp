// Checks Trivconv64.dll and Trivane.exe as built, from the folder that holds
// them and this program: exports by name and by ordinal and nothing else,
// version resources, the program's icon, manifest and GUI subsystem, and the
// exit code and error line the program leaves to its parent.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "ChildProcess.h"
#include "TrivaneVersion.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The number of failed checks; wmain turns it into the exit code.
int g_failures = 0;

// Prints one line per failure, with the detail after a colon when there is one; passing checks
// print nothing.
void Check(bool ok, const char* what, const std::string& detail = {})
{
    if (!ok) {
        ++g_failures;
        std::printf("FAILED: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    }
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Keeps the trailing separator so that file names can be appended directly. With no separator,
    // npos plus 1 wraps to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::string Narrow(const std::wstring& text)
{
    // Each UTF-16 unit is cut to one char.
    return std::string(text.begin(), text.end()); // the texts checked here are ASCII
}

// The base of a module loaded as a data file (its handle carries flag bits).
const BYTE* ImageBase(HMODULE module)
{
    // A data-file load sets low bits in the handle, and clearing the two lowest gives the mapped
    // base. A normal load's handle has them clear already.
    return reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR{3});
}

const IMAGE_NT_HEADERS64* NtHeaders(const BYTE* base)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // e_lfanew is the offset of the NT headers from the base, read here in the 64-bit layout.
    return reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
}

void CheckExports(const std::wstring& folder)
{
    const HMODULE library = ::LoadLibraryW((folder + L"Trivconv64.dll").c_str());
    Check(library != nullptr, "Trivconv64.dll loads");
    if (!library) {
        return;
    }
    // Each export name with the ordinal it must have.
    const std::map<std::string, WORD> expected = {
        {"K2X_Convert", 1}, {"K2X_ConvertWithOptions", 2}, {"mainImgSyn", 100}, {"ImgSyn_PngToBmp", 101}};
    for (const auto& [name, ordinal] : expected) {
        const FARPROC byName = ::GetProcAddress(library, name.c_str());
        const FARPROC byOrdinal = ::GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
        Check(byName != nullptr, "export found by name", name);
        // Equal addresses show that each name is bound to its own ordinal.
        Check(byName == byOrdinal, "same address by name and by ordinal", name + " @" + std::to_string(ordinal));
    }
    // Ordinal 3 lies in the gap after the first two exports.
    Check(::GetProcAddress(library, MAKEINTRESOURCEA(3)) == nullptr, "ordinal 3 is not exported");

    // The export table itself: these four names at these ordinals, nothing else.
    const BYTE* base = ImageBase(library);
    // The export directory's address is relative to the base; adding it works because the library
    // was loaded normally, not as data.
    const IMAGE_DATA_DIRECTORY& directory = NtHeaders(base)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    Check(std::strcmp(reinterpret_cast<const char*>(base + exports->Name), "Trivconv64.dll") == 0,
          "export table names Trivconv64.dll");
    const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* nameOrdinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    std::map<std::string, WORD> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // Name ordinals are indexes into the function table, and adding Base gives the ordinal:
        // with Base 1, index 99 is ordinal 100.
        found[reinterpret_cast<const char*>(base + names[i])] = static_cast<WORD>(exports->Base + nameOrdinals[i]);
    }
    Check(found == expected, "exactly K2X_Convert @1, K2X_ConvertWithOptions @2, mainImgSyn @100, ImgSyn_PngToBmp @101 by name");
    DWORD entries = 0;
    // The function table covers every ordinal from Base to the highest, so the gap between 2 and
    // 100 holds zero entries; only non-zero ones are counted.
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i) {
        entries += functions[i] != 0;
    }
    // The count is 4 only if every exported function has one of the expected names.
    Check(entries == expected.size(), "no export without a name", std::to_string(entries) + " entries");
    ::FreeLibrary(library);
}

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* key)
{
    void* value = nullptr;
    UINT length = 0;
    // Only the string table under block 040904B0 is read; a string kept under another block reads
    // as missing.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
        // The marker text makes a missing value visible in the failure detail.
        return L"<missing>";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

void CheckVersion(const std::wstring& file, const std::map<std::wstring, std::wstring>& strings)
{
    // The bare file name, used in messages.
    const std::string name = Narrow(file.substr(file.find_last_of(L"\\/") + 1));
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<BYTE> info(size);
    Check(size != 0 && ::GetFileVersionInfoW(file.c_str(), 0, size, info.data()), "version resource", name);
    if (size == 0) {
        return;
    }
    for (const auto& [key, value] : strings) {
        const std::wstring actual = VersionString(info, key.c_str());
        Check(actual == value, "version string", name + " " + Narrow(key) + " = " + Narrow(actual));
    }
    // Prefixing L"" makes the narrow TRIVANE_VERSION_TEXT literal wide through literal
    // concatenation.
    Check(VersionString(info, L"FileVersion") == L"" TRIVANE_VERSION_TEXT, "file version text", name);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const WORD numbers[] = {TRIVANE_VERSION_NUMBERS};
    // The fixed version packs four 16-bit numbers, two per DWORD: for {1,2,3,4}, MS is 0x00010002
    // and LS is 0x00030004.
    Check(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
              fixed->dwFileVersionMS == (DWORD{numbers[0]} << 16 | numbers[1]) &&
              fixed->dwFileVersionLS == (DWORD{numbers[2]} << 16 | numbers[3]),
          "fixed file version matches the project's", name);
}

void CheckProgramResources(const std::wstring& program)
{
    const HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Check(module != nullptr, "Trivane.exe loads as a data file");
    if (!module) {
        return;
    }
    // In a module loaded as a data file, the headers are still read at the image base.
    Check(NtHeaders(ImageBase(module))->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI,
          "Trivane.exe is a GUI-subsystem program");
    // Resource type 14 is RT_GROUP_ICON.
    Check(::FindResourceW(module, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14)) != nullptr, "icon 128");
    // Resource type 24 is RT_MANIFEST, and id 1 is the manifest a program uses.
    const HRSRC manifestResource = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    Check(manifestResource != nullptr, "manifest");
    if (manifestResource) {
        const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module, manifestResource)));
        const std::string manifest(data, ::SizeofResource(module, manifestResource));
        // These are plain substring searches, so each part must appear with exactly this attribute
        // order and spacing.
        for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                                 "level=\"asInvoker\" uiAccess=\"false\"", ">true</dpiAware>"}) {
            Check(manifest.find(part) != std::string::npos, "manifest holds", part);
        }
    }
    ::FreeLibrary(module);
}

struct Run {
    DWORD exitCode = 0;
    std::string error; // what the program wrote to its standard error
};

// Runs the program with a command line, only its standard error on a pipe.
Run RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder)
{
    // The quoted program path comes first on the line, then the arguments as given; only standard
    // error is captured.
    const ChildRun child = RunChild(program, L"\"" + program + L"\" " + arguments, folder, ChildStreams::ErrorOnly);
    Check(child.started, "Trivane.exe starts");
    return {child.exitCode, child.error};
}

void CheckExitCode(const Run& run, int expected, const char* what)
{
    Check(static_cast<int>(run.exitCode) == expected, what, "exit code " + std::to_string(static_cast<int>(run.exitCode)));
    // The library may tell more before it; the program's own line comes last.
    const std::string prefix = "trivane: " + std::to_string(expected) + ": ";
    // The last "trivane: " must start a line and carry the expected code, as in "trivane: -999: ".
    // The first CRLF after it must be the last two characters.
    const std::size_t start = run.error.rfind("trivane: ");
    Check(start != std::string::npos && (start == 0 || run.error[start - 1] == '\n') &&
              run.error.compare(start, prefix.size(), prefix) == 0 && run.error.find("\r\n", start) == run.error.size() - 2,
          what, "standard error \"" + run.error + "\"");
}

void CheckProgramRuns(const std::wstring& folder)
{
    const std::wstring program = folder + L"Trivane.exe";
    // No parameters: the dialog, where windows can be made; closed, the
    // program ends with 0 and nothing on standard error.
    const ChildRun quiet = RunChild(program, L"\"" + program + L"\"", folder, ChildStreams::ErrorOnly, 60000,
                                    ChildDialogs::Close);
    // Runs with a 60-second limit, with ChildDialogs::Close passed to RunChild.
    Check(quiet.endedByItself, "no parameters: the program ends once its dialog is closed");
    Check(quiet.closedDialog == CanMakeWindows(), "no parameters: the dialog opens where windows can be made");
    Check(quiet.exitCode == 0, "no parameters: exit code 0", std::to_string(static_cast<int>(quiet.exitCode)));
    Check(quiet.error.empty(), "no parameters: nothing on standard error", quiet.error);

    // The program's own code and the converter's, all 32 bits, with one error line.
    CheckExitCode(RunProgram(program, L"\"model.skp\"", folder), -999, "model without output");
    // The scratch folder's name carries this process's id, so runs side by side use different
    // folders.
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring scratch =
        std::wstring(temp) + L"trivane-files-test-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(scratch.c_str(), nullptr);
    // Three arguments: a model that does not exist, the scratch folder, and an output file in it.
    const std::wstring arguments = L"\"" + scratch + L"missing.skp\" \"" + scratch + L"\" \"" + scratch + L"out.zvs\"";
    CheckExitCode(RunProgram(program, arguments, folder), -995, "missing model");

    // Without the library beside it: -997.
    const std::wstring copy = scratch + L"Trivane.exe";
    // The copy sits in a folder without the library, and it also runs from that folder.
    Check(::CopyFileW(program.c_str(), copy.c_str(), FALSE), "copy of Trivane.exe");
    // The copy and the output are deleted before the folder, since RemoveDirectoryW removes only
    // an empty folder.
    CheckExitCode(RunProgram(copy, arguments, scratch), -997, "library missing");
    ::DeleteFileW(copy.c_str());
    ::DeleteFileW((scratch + L"out.zvs").c_str());
    ::RemoveDirectoryW(scratch.c_str());
}

} // namespace

int wmain()
{
    // All the checked files are looked for beside this test program.
    const std::wstring folder = ProgramFolder();
    CheckExports(folder);
    CheckVersion(folder + L"Trivconv64.dll",
                 {{L"FileDescription", L"Trivconv"}, {L"ProductName", L"Trivane"},
                  {L"InternalName", L"Trivconv64.dll"}, {L"OriginalFilename", L"Trivconv64.dll"}});
    CheckVersion(folder + L"Trivane.exe", {{L"FileDescription", L"Trivane"}, {L"ProductName", L"Trivane"},
                                          {L"InternalName", L"Trivane.exe"}, {L"OriginalFilename", L"Trivane.exe"}});
    CheckProgramResources(folder + L"Trivane.exe");
    CheckProgramRuns(folder);
    std::printf("%s\n", g_failures == 0 ? "all checks passed" : "some checks failed");
    // Exits with 0 only when no check failed.
    return g_failures == 0 ? 0 : 1;
}
