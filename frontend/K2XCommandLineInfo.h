// Turns the program's parameters (or an INI file named by the first one) into
// conversion arguments. Positions: 1 model or INI file, 2 temporary folder,
// 3 output file, 4 root part name; later ones are counted but ignored.
#pragma once

#include "client/K2XParams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CK2XCommandLineInfo {
public:
    // One parameter, its option prefix already removed.
    void ParseParam(std::u16string_view param);

    // Section "Trivane": "TempPath", "skp", "zvs", "PartsName"; a key that is
    // missing or empty leaves its field as it was. "InheritMaterials=1" asks
    // for inherited materials.
    void ReadIniFile(std::u16string_view path);

    CK2XParams m_params;
    std::int32_t m_nParamCount = 0; // parameters seen so far, options included
};

// Hands every parameter to ParseParam in order, dropping an option's first character.
void ParseCommandLine(CK2XCommandLineInfo& info, const std::vector<std::u16string>& parameters);

// Whether a first parameter names an INI file: its last three characters are
// "ini" in any case (a dot before them is not needed).
bool NamesIniFile(std::u16string_view param);
