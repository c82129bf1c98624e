// The four conversion arguments, kept together wherever they travel
// (command-line parser, loader). Copies are value copies.
#pragma once

#include <string>

struct CK2XParams {
    std::u16string m_strSkpPath;            // input model
    std::u16string m_strZvsPath;            // output ZVS file
    std::u16string m_strTempPath;           // folder for texture bitmaps; empty: the system's
    std::u16string m_strPartsName = u"SkpParts"; // name of the scene's root part
    bool m_bInheritMaterials = false;             // faces take the paint of their instance or group
};
