/*
 * Keeps the error chain as one heap string, created on the first append and freed by
 * ReleaseErrorChain, and throws ZVScriptError for Raise, where a null message becomes empty text.
 */
#include "script/ErrorChain.h"

#include "script/Messages.h"

#include <string>

namespace script {

// Process-wide and unlocked, like the script objects themselves.
std::u16string* g_errorChain = nullptr;
int g_scriptObjectCount = 0;

void Raise(const char16_t* message)
{
    throw ZVScriptError(message ? message : u"");
}

void ReleaseErrorChain()
{
    delete g_errorChain;
    g_errorChain = nullptr;
}

} // namespace script

void AppendErrorChain(const char16_t* message)
{
    using script::g_errorChain;
    const std::u16string_view text = message ? message : u"";
    // The first message goes in without a separator; appending "A" then "B" gives "A-> B".
    if (!g_errorChain) {
        g_errorChain = new std::u16string(text);
        return;
    }
    *g_errorChain += script::msg::kSeparator;
    *g_errorChain += text;
}

const char16_t* GetErrorChain()
{
    return script::g_errorChain ? script::g_errorChain->c_str() : nullptr;
}

int GetScriptObjectCount()
{
    return script::g_scriptObjectCount;
}
