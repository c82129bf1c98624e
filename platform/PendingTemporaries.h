// Temporary files of saves in progress, removed when the process is
// interrupted so that an interrupted save leaves nothing behind. POSIX: on
// SIGTERM and SIGINT, before the process dies of the signal; a signal the
// host program already handles or ignores is left to it. Windows: on Ctrl-C,
// Ctrl-Break and when the console closes, logs off or shuts down (nothing can
// run when the process is terminated outright); the handler only ever passes
// the event on to the next one (or the default end of the process).
#pragma once

#include "platform/ReplacingFileNative.h"

namespace platform {

// Remembers the temporary file `name` in `site` until Forget; both must stay
// as they are until then. Answers a slot for Forget, or -1 when the table is
// full (the file is then not watched).
int RememberTemporary(const detail::ReplaceSite& site, const char* name);
void ForgetTemporary(int slot);

} // namespace platform
