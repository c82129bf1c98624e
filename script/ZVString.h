// Owned, zero-terminated UTF-16 text: object names and file names.
#pragma once

#include "script/ZVBasicString.h"

class ZVString : public ZVBasicString<char16_t, ZVString> {
public:
    using ZVBasicString::ZVBasicString;
};
