/*
 * Starts a program as a child process whose standard output and error go to fresh files in the
 * temporary folder, then waits for it, reads both files back and deletes them. StartProgram builds
 * the command line or argument vector and the environment, creates the capture files, and returns
 * their paths with the process handle or id in a StartedProgram. WaitForProgram takes that value,
 * collects the exit status or signal, and fills a ProgramOutput. RunProgram chains the two. The
 * Windows and POSIX builds each compile their own StartProgram, WaitForProgram, ExpectedExitStatus
 * and CaptureFile.
 */
#include "ProgramRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "ProcessStart.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cwctype>
#else
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
#endif

namespace {

// Reads the whole file as bytes and then deletes it; a file that cannot be opened reads as empty,
// and a failed removal is ignored.
std::string ReadAndRemove(const std::filesystem::path& path)
{
    std::string text;
    {
        // The inner block closes the stream before the file is removed.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return text;
}

} // namespace

ProgramOutput RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder, const EnvironmentChanges& environment,
                         Quoting quoting)
{
    // Starts the program and waits with no time limit, so a program that never ends blocks here.
    return WaitForProgram(StartProgram(program, arguments, workingFolder, environment, quoting));
}

#if defined(_WIN32)

namespace {

// Converts in two calls: the first, with no buffer, returns the UTF-16 unit count, and the second
// fills a string of that size. Empty input returns early instead of asking for a zero-length
// conversion.
std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), count);
    return text;
}

// Always quoted, so that an empty argument stays one; by the argv rules
// backslashes are doubled only before a quote, whose own one is escaped.
std::wstring Quoted(const std::wstring& argument, Quoting quoting)
{
    if (quoting == Quoting::PlainQuotes) {
        return L"\"" + argument + L"\"";
    }
    std::wstring quoted = L"\"";
    // Counts a run of backslashes that has not been written yet; the run is written only once the
    // next character shows whether it must be doubled.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // For example, in a\"b the one backslash before the quote becomes three, giving a\\\"b
        // inside the quotes.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// The name of an environment entry; the drive entries "=C:=..." keep their
// leading '='.
std::wstring EntryName(const std::wstring& entry)
{
    // The search starts at index 1, so a leading '=' stays part of the name: "=C:=C:\x" gives
    // "=C:". An entry with no later '=' is all name.
    return entry.substr(0, entry.find(L'=', 1));
}

// This process's environment with the changes, sorted by name as Windows
// keeps it; names compare without case.
std::wstring EnvironmentBlock(const EnvironmentChanges& changes)
{
    // Keying by the upper-case name makes a change replace an inherited entry spelled in another
    // case, such as Path for PATH.
    std::map<std::wstring, std::wstring> entries; // by upper-case name
    if (wchar_t* strings = ::GetEnvironmentStringsW()) {
        // The system block is a run of NUL-terminated strings, ended by an empty one.
        for (const wchar_t* entry = strings; *entry; entry += std::wcslen(entry) + 1) {
            entries[Upper(EntryName(entry))] = entry;
        }
        ::FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : changes) {
        const std::wstring wideName = Wide(name);
        if (value) {
            // The new entry keeps the name exactly as the change spells it.
            entries[Upper(wideName)] = wideName + L"=" + Wide(*value);
        } else {
            // A missing value removes the variable; removing one that is absent does nothing.
            entries.erase(Upper(wideName));
        }
    }
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry.second;
        block += L'\0';
    }
    // This extra NUL ends the block after the last entry's own NUL.
    block += L'\0';
    return block;
}

// A new file in the temporary folder, open for the child to inherit.
HANDLE CaptureFile(std::filesystem::path& path)
{
    // The counter is shared by every call in this process, and the process id keeps names apart
    // between processes; being atomic, it gives threads that start programs side by side different
    // numbers.
    static std::atomic<unsigned> serial{0};
    // An inheritable handle lets the child receive it as its standard output or error.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    // CREATE_NEW fails on a name that exists, so the next serial is tried. After 100 failures the
    // invalid handle is returned, and path holds the last name tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = std::filesystem::temp_directory_path() /
               ("trivane-capture-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(serial++));
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          &inherit, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

// Windows passes all 32 bits of the exit code to the parent, so the expected status is the result
// itself.
std::int32_t ExpectedExitStatus(std::int32_t result)
{
    return result;
}

StartedProgram StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingFolder, const EnvironmentChanges& environment,
                            Quoting quoting)
{
    StartedProgram started;
    // The program name always follows the argv rules; only the arguments use the chosen quoting.
    std::wstring commandLine = Quoted(program.wstring(), Quoting::ArgvRules);
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        commandLine += Quoted(Wide(argument), quoting);
    }
    // The block must outlive the start call, because the environment pointer passed to it refers
    // into this buffer.
    std::wstring block = EnvironmentBlock(environment);
    const HANDLE out = CaptureFile(started.outPath);
    const HANDLE err = CaptureFile(started.errPath);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    // Standard input is the NUL device, so a child that reads input sees end of file at once
    // instead of waiting.
    const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                    0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    const std::wstring folder = workingFolder.wstring();
    // The process is started only when both capture files were created. Otherwise process stays
    // null, and WaitForProgram reports exited false.
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        test_support::StartProcess(program.c_str(), commandLine, true, CREATE_UNICODE_ENVIRONMENT, block.data(),
                                   folder.c_str(), startup, process)) {
        ::CloseHandle(process.hThread);
        // Only the process handle is kept; WaitForProgram closes it.
        started.process = process.hProcess;
    }
    // The parent's copies are closed after the child has inherited its own, so the parent holds
    // none of these files open.
    for (const HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
    }
    return started;
}

ProgramOutput WaitForProgram(const StartedProgram& started, std::optional<std::chrono::milliseconds> limit)
{
    ProgramOutput result;
    if (started.process) {
        const HANDLE process = static_cast<HANDLE>(started.process);
        // A limit is narrowed to DWORD milliseconds; without one the wait is INFINITE.
        const DWORD wait = limit ? static_cast<DWORD>(limit->count()) : INFINITE;
        // On timeout the process is terminated and then waited for, so it has ended before the
        // capture files are read.
        if (::WaitForSingleObject(process, wait) == WAIT_TIMEOUT) {
            result.timedOut = true;
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, INFINITE);
        }
        DWORD code = 0;
        // The code is read only for a program that ended by itself; a timed-out one keeps exited
        // false and exitStatus -1.
        if (!result.timedOut && ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0 &&
            ::GetExitCodeProcess(process, &code)) {
            result.exited = true;
            result.exitStatus = static_cast<std::int32_t>(code);
        }
        ::CloseHandle(process);
    }
    // The files are read after the process has ended, so they hold all that it wrote. Both files
    // are deleted even when the start failed.
    result.out = ReadAndRemove(started.outPath);
    result.err = ReadAndRemove(started.errPath);
    return result;
}

#else

namespace {

// mkstemp replaces XXXXXX with a unique suffix and creates the file, which reserves the name. The
// file is closed here and reopened by the child without O_CREAT, so it must already exist then.
std::string CaptureFile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trivane-capture-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
        ::close(fd);
    }
    return pattern;
}

} // namespace

ArgumentVector::ArgumentVector(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // Every text is stored before any pointer is taken, so no later push_back can move the strings
    // that the pointers refer to.
    m_texts.push_back(program.string());
    m_texts.insert(m_texts.end(), arguments.begin(), arguments.end());
    for (std::string& text : m_texts) {
        m_pointers.push_back(text.data());
    }
    // execve needs the pointer list to end with a null.
    m_pointers.push_back(nullptr);
}

std::int32_t ExpectedExitStatus(std::int32_t result)
{
    // Keeps the low 8 bits, as waitpid reports them. -999 is 0xFFFFFC19, giving 25. 256 has low
    // bits 0 and is nonzero, so it gives 1.
    const std::int32_t low = result & 0xFF;
    return (result != 0 && low == 0) ? 1 : low;
}

StartedProgram StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingFolder, const EnvironmentChanges& environment,
                            Quoting quoting)
{
    // The whole environment is built before fork, so the child does no allocation before execve.
    std::vector<std::string> envText;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Any inherited variable named in the changes is dropped, whether the change sets it or
        // removes it. Names match with case. An entry with no '=' counts as all name.
        if (!environment.contains(text.substr(0, text.find('=')))) {
            envText.push_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            // Set values are appended after the inherited entries.
            envText.push_back(name + "=" + *value);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    // Quoting matters only for Windows command lines.
    static_cast<void>(quoting);
    const ArgumentVector argv(program, arguments);

    const std::string outPath = CaptureFile();
    const std::string errPath = CaptureFile();
    const std::string folder = workingFolder.string();
    // Pending stdio output is written before the fork, so the child starts with empty copies of
    // the buffers.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
        // Exit code 126 marks a failed redirect or chdir, and 127 an execve that returned. Both
        // reach the parent as an ordinary exit with that status.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argv.Program(), argv.Get(), envp.data());
        ::_exit(127);
    }
    // In the parent, child is the new pid, or -1 when fork failed.
    return {child, outPath, errPath};
}

ProgramOutput WaitForProgram(const StartedProgram& started, std::optional<std::chrono::milliseconds> limit)
{
    ProgramOutput result;
    int status = 0;
    pid_t waited = -1;
    if (started.pid > 0) {
        if (limit) {
            // Polls every 10 ms with WNOHANG until the child is reaped or the deadline passes;
            // waited stays 0 while the child still runs.
            const auto deadline = std::chrono::steady_clock::now() + *limit;
            while ((waited = ::waitpid(started.pid, &status, WNOHANG)) == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // A child still running at the deadline gets SIGKILL. The blocking waitpid below then
            // reaps it, and the signal is reported with timedOut set.
            if (waited == 0) {
                result.timedOut = true;
                ::kill(started.pid, SIGKILL);
            }
        }
        // With no limit, after a kill, or after a failed poll, a blocking wait reaps the child.
        if (waited <= 0) {
            waited = ::waitpid(started.pid, &status, 0);
        }
    }
    // Only a successful reap of this child fills the result. WEXITSTATUS keeps the low 8 bits,
    // matching ExpectedExitStatus.
    if (waited == started.pid) {
        if (WIFEXITED(status)) {
            result.exited = true;
            result.exitStatus = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
    }
    result.out = ReadAndRemove(started.outPath);
    result.err = ReadAndRemove(started.errPath);
    return result;
}

#endif
