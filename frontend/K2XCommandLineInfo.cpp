/*
 * Turns the program's parameters into conversion arguments by position, with an INI file as an
 * alternative first parameter whose keys fill the same fields. ParseCommandLine strips an option
 * prefix and feeds each parameter to ParseParam, which counts it and stores it according to that
 * count. An INI file named first is read at once, so parameters 2 to 4 that follow overwrite what
 * the file set.
 */
#include "frontend/K2XCommandLineInfo.h"

#include "platform/AsciiCase.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/IniFile.h"

#include <string>

namespace {

// The profile reader's buffer: at most 511 units of a value are taken.
constexpr std::size_t kIniValueUnits = 512;

void ReadIniKey(std::u16string_view path, std::u16string_view key, std::u16string& field)
{
    // The empty default makes a missing key and an empty value look the same, so both leave the
    // field as it was.
    std::u16string value = platform::ReadIniString(path, u"Trivane", key, u"", kIniValueUnits);
    if (!value.empty()) {
        field = std::move(value);
    }
}

} // namespace

bool NamesIniFile(std::u16string_view param)
{
    if (param.size() < 3) {
        return false;
    }
    // Example: "cfg.INI" and "ini" both match, since only the last three characters are compared,
    // in any case.
    return platform::EqualsIgnoringAsciiCase(param.substr(param.size() - 3), u"ini");
}

void CK2XCommandLineInfo::ParseParam(std::u16string_view param)
{
    ++m_nParamCount;
    switch (m_nParamCount) {
    case 1:
        if (NamesIniFile(param)) {
            ReadIniFile(param);
        } else {
            m_params.m_strSkpPath = param;
        }
        break;
    case 2:
        m_params.m_strTempPath = param;
        break;
    case 3:
        m_params.m_strZvsPath = param;
        break;
    case 4:
        m_params.m_strPartsName = platform::ParameterText(param);
        break;
    default:
        break;
    }
}

void CK2XCommandLineInfo::ReadIniFile(std::u16string_view path)
{
    // Its keys then read as missing; without this line only the missing
    // model path would be told.
    if (platform::IniFileTooLarge(path)) {
        const std::string limit = std::to_string(platform::kMaxIniFileBytes);
        platform::WriteErrorLine(u"trivane: the INI file \"" + std::u16string(path) + u"\" is larger than " +
                                 std::u16string(limit.begin(), limit.end()) + u" bytes, the limit, and is not read");
    }
    ReadIniKey(path, u"TempPath", m_params.m_strTempPath);
    ReadIniKey(path, u"skp", m_params.m_strSkpPath);
    ReadIniKey(path, u"zvs", m_params.m_strZvsPath);
    ReadIniKey(path, u"PartsName", m_params.m_strPartsName);
    // This runs whether or not the key was read, so a part name that was not read from the file
    // goes through ParameterText too.
    m_params.m_strPartsName = platform::ParameterText(m_params.m_strPartsName);
    std::u16string inherit;
    ReadIniKey(path, u"InheritMaterials", inherit);
    // Only the exact text "1" turns it on; "true" or " 1" do not, and a missing key turns it off,
    // because inherit starts empty.
    m_params.m_bInheritMaterials = inherit == u"1";
}

void ParseCommandLine(CK2XCommandLineInfo& info, const std::vector<std::u16string>& parameters)
{
    for (const std::u16string& parameter : parameters) {
        std::u16string_view text = parameter;
        // An empty parameter is passed on as it is and still counts as a position.
        if (!text.empty() && platform::IsOptionPrefix(text.front())) {
            text.remove_prefix(1);
        }
        info.ParseParam(text);
    }
}
