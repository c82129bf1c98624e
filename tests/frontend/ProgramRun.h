// Runs a program as a child process and captures its exit status and output.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramOutput {
    int exitStatus = -1; // 0..255; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The environment is this process's one with the given changes: a value sets
// the variable, nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

ProgramOutput RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder, const EnvironmentChanges& environment);
