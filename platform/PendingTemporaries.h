// Temporary files of saves in progress, removed when SIGTERM or SIGINT ends
// the process so that an interrupted save leaves nothing behind.
#pragma once

namespace platform {

// Remembers the file `name` (a short name inside the folder open as
// `folder`) until Forget. While at least one file is remembered, SIGTERM and
// SIGINT remove the files before the process dies of the signal; a signal the
// host program already handles or ignores is left to it. Answers a slot for
// Forget, or -1 when the table is full (the file is then not watched).
int RememberTemporary(int folder, const char* name);
void ForgetTemporary(int slot);

} // namespace platform
