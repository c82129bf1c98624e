// The process-wide error chain: the messages caught while a scene was
// written, from the failing item outwards, joined by "-> ". It lives until the
// last script object is destroyed. Not thread-safe: one thread at a time.
#pragma once

#include "script/ZVScriptError.h"

#include <utility>

// Appends the message (null counts as empty text).
void AppendErrorChain(const char16_t* message);

// The chain, or null when it is empty.
const char16_t* GetErrorChain();

// Number of live script objects.
int GetScriptObjectCount();

namespace script {

// Runs `body` as one level of the file: a message thrown inside is appended
// to the chain and replaced by the level's identity, which is taken only then.
template <class Body, class Identity>
void WriteLevel(Identity&& identity, Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (const ZVScriptError& error) {
        AppendErrorChain(error.GetMessage());
        throw ZVScriptError(identity());
    }
}

[[noreturn]] void Raise(const char16_t* message);

} // namespace script
