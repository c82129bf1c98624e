#include "platform/MessageReporter.h"

#include "platform/Utf.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::atomic<MessageHandler> g_handler{nullptr};
} // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    return g_handler.exchange(handler);
}

void ReportMessage(std::u16string_view text)
{
    if (MessageHandler handler = g_handler.load()) {
        handler(text);
        return;
    }
    std::string line = ToUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform
