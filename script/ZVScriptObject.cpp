/*
 * Counts live script objects in one shared counter. Every constructor, copies included, adds one,
 * and the destructor that brings the count back to zero releases the error chain.
 */
#include "script/ZVScriptObject.h"

#include <string>

namespace script {
extern int g_scriptObjectCount;
void ReleaseErrorChain();
} // namespace script

ZVScriptObject::ZVScriptObject()
{
    ++script::g_scriptObjectCount;
}

ZVScriptObject::ZVScriptObject(const ZVScriptObject& other) : m_name(other.m_name)
{
    ++script::g_scriptObjectCount;
}

// Assignment creates no object, so the count stays unchanged.
ZVScriptObject& ZVScriptObject::operator=(const ZVScriptObject& other)
{
    m_name.Assign(other.m_name);
    return *this;
}

ZVScriptObject::~ZVScriptObject()
{
    if (--script::g_scriptObjectCount == 0) {
        script::ReleaseErrorChain();
    }
}

void ZVScriptObject::SetName(const char16_t* name)
{
    m_name.Assign(name);
}

void ZVScriptObject::GetName(ZVString& name) const
{
    name.Assign(m_name);
}

bool ZVScriptObject::IsValid() const
{
    // The base has no condition to check; subclasses may override this.
    return true;
}
