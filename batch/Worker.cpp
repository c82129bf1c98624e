/*
 * Runs one conversion inside the worker process and reports it to the parent as text lines on
 * descriptor 3. The converter's progress, notice and file callbacks each send a line as they
 * happen, and counts and then the result follow once it returns. WorkerArguments and
 * ParseWorkerArguments are the two ends of the command line that carries a WorkerTask into this
 * mode. Fatal signals are caught on an alternate stack and reported as a crash line before the
 * process ends.
 */
#include "batch/Worker.h"

#include "batch/WorkerProtocol.h"
#include "client/K2XLoader.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <unistd.h>

namespace {

WorkerHook g_hook = nullptr;
WorkerFileHook g_fileHook = nullptr;
// Makes the progress hook run at most once per process, either from the first progress callback or
// after the conversion returns.
bool g_hookCalled = false;

void Send(const std::string& line)
{
    const char* data = line.data();
    std::size_t left = line.size();
    // Loops because write may take only part of the line. A write interrupted by a signal is
    // retried, and any other failure drops the rest of the line.
    while (left > 0) {
        const ssize_t written = ::write(kWorkerPipe, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // the parent is gone; the conversion still ends normally
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void CallHook(const std::filesystem::path& model)
{
    if (g_hook && !g_hookCalled) {
        g_hookCalled = true;
        g_hook(model);
    }
}

// Given to the converter as the user pointer of the progress and file callbacks, so that they can
// pass the model at work to the hooks.
struct CallbackContext {
    const WorkerTask* task;
};

void OnProgress(void* user, std::uint64_t done, std::uint64_t total)
{
    Send(ProgressMessage(done, total));
    CallHook(static_cast<CallbackContext*>(user)->task->model);
}

void OnNotice(void*, const K2XNotice* notice)
{
    if (notice) {
        Send(NoticeMessage(*notice));
    }
}

void OnFile(void* user, const char16_t* path, std::uint32_t kind)
{
    if (path) {
        // A path that cannot be turned into a native one is neither reported nor passed to the
        // hook.
        if (const auto native = platform::ToNativePath(path)) {
            Send(FileMessage(kind, *native));
            if (g_fileHook) {
                g_fileHook(static_cast<CallbackContext*>(user)->task->model, *native);
            }
        }
    }
}

// A fatal signal is told to the parent, then turned into SIGTERM, whose
// handler removes the output's temporary file before the process dies.
void OnFatalSignal(int signal)
{
    // The line is built by hand instead of with snprintf, since a signal handler may call only
    // async-signal-safe functions. Digits are gathered least significant first, then copied back
    // in order, so signal 11 gives "crash 11\n".
    char line[32] = "crash ";
    std::size_t length = std::strlen(line);
    char digits[12];
    int count = 0;
    // The count == 0 test makes the loop run once even for 0, so at least one digit is always
    // written.
    for (int value = signal; value > 0 || count == 0; value /= 10) {
        digits[count++] = static_cast<char>('0' + value % 10);
    }
    while (count > 0) {
        line[length++] = digits[--count];
    }
    line[length++] = '\n';
    // If raising SIGTERM does not end the process, it then exits with 128 plus the signal number.
    [[maybe_unused]] const ssize_t ignored = ::write(kWorkerPipe, line, length);
    ::raise(SIGTERM);
    ::_exit(128 + signal);
}

void InstallCrashHandlers()
{
    // A stack overflow still gets its handler.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // SA_RESETHAND restores the default action on entry, so a second fault inside the handler ends
    // the process instead of calling it again. SA_ONSTACK runs the handler on the alternate stack.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

std::u16string Text(const std::filesystem::path& path)
{
    return platform::FromNativePath(path.native());
}

} // namespace

void SetWorkerHook(WorkerHook hook)
{
    g_hook = hook;
}

void SetWorkerFileHook(WorkerFileHook hook)
{
    g_fileHook = hook;
}

namespace {

constexpr std::string_view kModelOption = "model";
constexpr std::string_view kBitmapsOption = "bitmaps";
constexpr std::string_view kOutputOption = "output";
constexpr std::string_view kPartsOption = "parts";
constexpr std::string_view kInheritOption = "inherit";
// These are the names both sides use, and ParseWorkerArguments requires each of them exactly once.
constexpr std::array<std::string_view, 5> kWorkerOptions = {kModelOption, kBitmapsOption, kOutputOption, kPartsOption,
                                                            kInheritOption};

std::string Named(std::string_view name, const std::string& value)
{
    return std::string(name) + '=' + value;
}

} // namespace

std::vector<std::string> WorkerArguments(const WorkerTask& task)
{
    // kWorkerFlag comes first because ParseWorkerArguments looks for it in argv[1]. The inherit
    // flag is written as 1 or 0, the only values that parsing accepts.
    return {kWorkerFlag,
            Named(kModelOption, task.model.string()),
            Named(kBitmapsOption, task.bitmapFolder.string()),
            Named(kOutputOption, task.output.string()),
            Named(kPartsOption, task.partsName),
            Named(kInheritOption, task.inheritMaterials ? "1" : "0")};
}

bool ParseWorkerArguments(int argc, char** argv, WorkerTask& task)
{
    if (argc < 2 || std::strcmp(argv[1], kWorkerFlag) != 0) {
        return false;
    }
    // The values point into argv. They are copied into the task only after every check has passed,
    // so a refused line leaves the task as it was.
    std::map<std::string_view, std::string_view> values;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        const std::string_view name = argument.substr(0, equals);
        // emplace fails on a name seen before, which refuses repeated names.
        if (std::find(kWorkerOptions.begin(), kWorkerOptions.end(), name) == kWorkerOptions.end() ||
            !values.emplace(name, argument.substr(equals + 1)).second) {
            return false;
        }
    }
    // Since unknown and repeated names are already refused, an equal size means every name is
    // present.
    if (values.size() != kWorkerOptions.size()) {
        return false;
    }
    const std::string_view inherit = values[kInheritOption];
    if (inherit != "0" && inherit != "1") {
        return false;
    }
    task.model = std::string(values[kModelOption]);
    task.bitmapFolder = std::string(values[kBitmapsOption]);
    task.output = std::string(values[kOutputOption]);
    task.partsName = std::string(values[kPartsOption]);
    task.inheritMaterials = inherit == "1";
    return true;
}

int RunWorker(const WorkerTask& task)
{
    InstallCrashHandlers();
    CK2XLoader loader;
    loader.Bind();
    // The converter takes the folder as a plain prefix of file names.
    const std::u16string temp = Text(task.bitmapFolder) + u"/";
    const std::u16string model = Text(task.model);
    const std::u16string output = Text(task.output);
    const std::u16string parts = platform::FromUtf8(task.partsName);
    // This value stays in place and is reported when the loader bound neither entry point.
    std::int32_t result = kResultNotBound;
    K2XConvertCounts counts{};
    // The entry point with options is preferred. The plain one gives no progress, notices or file
    // reports, and its counts are sent as the zeros set above.
    if (loader.m_pfnConvertWithOptions) {
        CallbackContext context{&task};
        K2XConvertOptions options{};
        options.size = sizeof(options);
        options.flags = task.inheritMaterials ? K2X_INHERIT_MATERIALS : 0;
        options.progress = OnProgress;
        options.progressUser = &context;
        options.notice = OnNotice;
        options.counts = &counts;
        options.file = OnFile;
        options.fileUser = &context;
        result = loader.m_pfnConvertWithOptions(model.c_str(), temp.c_str(), output.c_str(), parts.c_str(), &options);
    } else if (loader.m_pfnConvert) {
        result = loader.m_pfnConvert(model.c_str(), temp.c_str(), output.c_str(), parts.c_str());
    }
    // Calls the hook now if no progress came, so that a hook also runs for models that report
    // none.
    CallHook(task.model);
    Send(CountsMessage(counts));
    Send(ResultMessage(result));
    // The exit status is 0 whatever the result, because the parent reads the result from the pipe.
    return 0;
}
