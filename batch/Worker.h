// The worker mode of trivconv: one model converted in this process, with
// progress, notices, counts and the result told to the parent over the pipe
// on file descriptor 3 (WorkerProtocol.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline constexpr char kWorkerFlag[] = "--worker";
inline constexpr int kWorkerPipe = 3;

struct WorkerTask {
    std::filesystem::path model;
    std::filesystem::path bitmapFolder;
    std::filesystem::path output;
    std::string partsName;
    bool inheritMaterials = true;
};

// The worker's command line: kWorkerFlag, then each field of the task once as
// name=value, in any order ("model=", "bitmaps=", "output=", "parts=",
// "inherit=0|1"). A value is everything after the first '=', so it may hold
// any byte but NUL. Parsing refuses a line with a name missing, repeated or
// unknown and leaves the task untouched then.
std::vector<std::string> WorkerArguments(const WorkerTask& task);
bool ParseWorkerArguments(int argc, char** argv, WorkerTask& task);

// Converts and reports; the exit status is 0 once the result was sent.
int RunWorker(const WorkerTask& task);

// Called by the worker during the conversion (at its first progress, or after
// it when none came). Only test builds of the program set one, to make a
// worker hang or crash on purpose; the program itself never does.
using WorkerHook = void (*)(const std::filesystem::path& model);
void SetWorkerHook(WorkerHook hook);

// The same for each file the conversion creates, once the parent was told of it.
using WorkerFileHook = void (*)(const std::filesystem::path& model, const std::filesystem::path& file);
void SetWorkerFileHook(WorkerFileHook hook);
