// A script object that can copy itself: the scene's lights, viewpoints and
// guide paths, whose element classes belong to the users of the library.
#pragma once

#include "script/ZVScriptObject.h"

class ZVSceneElement : public virtual ZVScriptObject {
public:
    // A new deep copy; the caller owns it.
    virtual ZVSceneElement* Clone() const = 0;
};
