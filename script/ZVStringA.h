// Owned, zero-terminated 8-bit text: the kind tags of shapes.
#pragma once

#include "script/ZVBasicString.h"

class ZVStringA : public ZVBasicString<char, ZVStringA> {
public:
    using ZVBasicString::ZVBasicString;
};
