// Temporary files of saves in progress, removed when SIGTERM or SIGINT ends
// the process so that an interrupted save leaves nothing behind. Windows:
// removed on Ctrl-C, Ctrl-Break and when the console closes, logs off or
// shuts down (nothing can run when the process is terminated outright).
#pragma once

namespace platform {

// Remembers the file `name` (a short name inside the folder open as
// `folder`) until Forget. While at least one file is remembered, SIGTERM and
// SIGINT remove the files before the process dies of the signal; a signal the
// host program already handles or ignores is left to it. Answers a slot for
// Forget, or -1 when the table is full (the file is then not watched).
#if defined(_WIN32)
// Windows: the file by its full path. The console handler only ever passes
// the event on to the next handler (or the default end of the process).
int RememberTemporary(const wchar_t* path);
#else
int RememberTemporary(int folder, const char* name);
#endif
void ForgetTemporary(int slot);

} // namespace platform
