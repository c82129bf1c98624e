// How each system hears of an interruption, for PendingTemporaries.cpp;
// posix/PendingTemporaries.cpp and win/PendingTemporaries.cpp define it.
#pragma once

namespace platform::detail {

// Called when the first temporary file is remembered and when the last is
// forgotten, under one lock: from then on, until then, the system's handler
// of interruptions calls RemovePendingTemporaries.
void WatchInterruptions();
void UnwatchInterruptions();

// Removes every remembered file (PendingTemporaries.cpp); it does only what a
// signal handler may.
void RemovePendingTemporaries();

} // namespace platform::detail
