// Base of every script object: a name and the record it writes. Constructing
// and destroying objects keeps the count that decides the error chain's life.
#pragma once

#include "script/ZVString.h"

class ZVStream;

class ZVScriptObject {
public:
    ZVScriptObject();
    ZVScriptObject(const ZVScriptObject& other);
    ZVScriptObject& operator=(const ZVScriptObject& other);
    virtual ~ZVScriptObject();

    // Writes the object's record; throws ZVScriptError on failure.
    virtual void Write(ZVStream& stream) = 0;
    // Null gives the empty name.
    virtual void SetName(const char16_t* name);
    virtual void GetName(ZVString& name) const;
    virtual bool IsValid() const;

    const ZVString& Name() const { return m_name; }

protected:
    ZVString m_name;
};
