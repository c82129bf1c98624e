// Runs a program as a child process and captures its exit status and output.
#pragma once

#include "PathText.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramOutput {
    bool exited = false; // false when the program could not start or was ended by a signal
    // Linux: the low 8 bits (0..255). Windows: all 32 bits of the exit code,
    // so a result of -995 reads -995.
    std::int32_t exitStatus = -1;
    int signal = 0; // the signal that ended it, if one did (never on Windows)
    bool timedOut = false; // ended by WaitForProgram because it ran past its limit
    std::string out;
    std::string err;
};

// What the parent sees of a program that ends with `result`: on Linux the low
// 8 bits, where a failure whose low bits are all 0 shows as 1; on Windows the
// result itself.
std::int32_t ExpectedExitStatus(std::int32_t result);

// The environment is this process's one with the given changes (names and
// values in UTF-8): a value sets the variable, nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program started and not yet waited for.
struct StartedProgram {
#if defined(_WIN32)
    void* process = nullptr; // the process handle
#else
    int pid = -1;
#endif
    std::filesystem::path outPath;
    std::filesystem::path errPath;
};

// How a Windows command line carries the arguments (Linux passes them as
// they are): each one quoted, by the CommandLineToArgvW rules, or as it is
// between two quotes, for a program that splits its raw command line at
// quotes (Trivane.exe): there a folder ending in a backslash keeps it single.
enum class Quoting { ArgvRules, PlainQuotes };

// The line end of a program's text lines on this platform.
#if defined(_WIN32)
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif

// Arguments are UTF-8 (on Linux any bytes).
ProgramOutput RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder, const EnvironmentChanges& environment,
                         Quoting quoting = Quoting::ArgvRules);

// The same in two steps, for a test that acts while the program runs.
StartedProgram StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingFolder, const EnvironmentChanges& environment,
                            Quoting quoting = Quoting::ArgvRules);
// With a limit, a program still running after it is killed (timedOut), so
// that a test of something that could block cannot hang the suite.
ProgramOutput WaitForProgram(const StartedProgram& started,
                             std::optional<std::chrono::milliseconds> limit = std::nullopt);

#if !defined(_WIN32)
// The program and its arguments as execv takes them; the texts live as long
// as the object.
class ArgumentVector {
public:
    ArgumentVector(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    const char* Program() const { return m_texts.front().c_str(); }
    char* const* Get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};
#endif
