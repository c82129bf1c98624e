// Process-wide reporter for messages a user should see (what a desktop program
// would show in a message box). By default a message is one line on standard
// error, so an unattended conversion is never blocked; the program's dialog
// mode installs a handler that shows a box instead.
#pragma once

#include <string>
#include <string_view>

namespace platform {

using MessageHandler = void (*)(std::u16string_view text);

// Installs a handler; null restores the standard-error line. Returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

void ReportMessage(std::u16string_view text);

} // namespace platform
