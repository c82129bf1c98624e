// Runs a program with a pseudo-terminal as its standard streams, as a user's
// shell would, and captures what it wrote there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TerminalOutput {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string text;     // standard output and error together
};

TerminalOutput RunOnTerminal(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& workingFolder);
