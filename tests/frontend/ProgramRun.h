// Runs a program as a child process and captures its exit status and output.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramOutput {
    int exitStatus = -1; // 0..255; -1 when the program did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// The environment is this process's one with the given changes: a value sets
// the variable, nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program started and not yet waited for.
struct StartedProgram {
    int pid = -1;
    std::string outPath;
    std::string errPath;
};

ProgramOutput RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder, const EnvironmentChanges& environment);

// The same in two steps, for a test that acts while the program runs.
StartedProgram StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingFolder, const EnvironmentChanges& environment);
ProgramOutput WaitForProgram(const StartedProgram& started);
