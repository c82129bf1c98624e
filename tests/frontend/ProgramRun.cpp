/*
 * Starts a program as a forked child with a given environment, arguments and working folder, and
 * sends its standard output and error to two temporary files. StartProgram builds the environment
 * and argument arrays, creates the capture files and forks. WaitForProgram reaps the child,
 * decodes how it ended, then reads the capture files and deletes them. RunProgram chains the two,
 * so each StartedProgram should go through WaitForProgram once.
 */
#include "ProgramRun.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string ReadAndRemove(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

std::string CaptureFile()
{
    // mkstemp replaces the trailing Xs in place, so the buffer must be writable. The file is
    // created and closed here so the child can reopen it by name.
    std::string pattern = (std::filesystem::temp_directory_path() / "trivane-capture-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
        ::close(fd);
    }
    return pattern;
}

} // namespace

ProgramOutput RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder, const EnvironmentChanges& environment)
{
    return WaitForProgram(StartProgram(program, arguments, workingFolder, environment));
}

StartedProgram StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingFolder, const EnvironmentChanges& environment)
{
    std::vector<std::string> envText;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name is the text before the first '='. An inherited variable named in the changes is
        // dropped whether the change sets or removes it. For example, {TMPDIR: "/x", DISPLAY:
        // none} drops both and then adds only TMPDIR=/x.
        if (!environment.contains(text.substr(0, text.find('=')))) {
            envText.push_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            envText.push_back(name + "=" + *value);
        }
    }
    // envp and argv point into envText and argText, so those vectors must stay unchanged until
    // execve.
    std::vector<char*> envp;
    for (std::string& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    std::string programText = program.string();
    std::vector<std::string> argText = arguments;
    std::vector<char*> argv{programText.data()};
    for (std::string& text : argText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const std::string outPath = CaptureFile();
    const std::string errPath = CaptureFile();
    const std::string folder = workingFolder.string();
    // Flushing before fork keeps buffered parent output from being written a second time by the
    // child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
        // Exit 126 marks a failed redirect or chdir in the child, and 127 a failed execve.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(programText.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return {child, outPath, errPath};
}

ProgramOutput WaitForProgram(const StartedProgram& started)
{
    ProgramOutput result;
    int status = 0;
    // A pid of -1 from a failed fork skips waiting, leaving exitStatus -1 and signal 0. The
    // capture files are read and removed either way.
    if (started.pid > 0 && ::waitpid(started.pid, &status, 0) == started.pid) {
        if (WIFEXITED(status)) {
            result.exitStatus = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
    }
    result.out = ReadAndRemove(started.outPath);
    result.err = ReadAndRemove(started.errPath);
    return result;
}
