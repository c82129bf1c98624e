/*
 * Keeps one process-wide handler in an atomic, so ReportMessage can read it while another thread
 * swaps it; with none set, a message goes to standard error.
 */
#include "platform/MessageReporter.h"

#include "platform/Console.h"

#include <atomic>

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
    WriteErrorLine(text);
}

} // namespace platform
