/*
 * Turns a conversion result into a fixed English phrase and into the one failure line built around
 * it; each phrase is a string literal, so the returned view stays valid for the whole run.
 */
#include "client/ResultMeaning.h"

#include <string>

std::u16string_view ResultMeaning(std::int32_t result)
{
    switch (result) {
    case 0:
        return u"the model was converted";
    case -999:
        return u"the model path or the output path is missing";
    case -997:
        return u"the converter library or its K2X_Convert entry point was not found";
    case -995:
        return u"the model cannot be loaded";
    case -994:
        return u"the ZVS file could not be written";
    case -993:
        return u"a texture image could not be exported into the temporary folder";
    case -992:
        return u"a texture image could not be read";
    case -991:
    case -990:
        return u"a texture image could not be converted, or its bitmap not written";
    case -989:
        return u"a texture image is of a kind that is not converted";
    case -988:
        return u"the converter was called from a callback of a conversion on the same thread";
    case -987:
        return u"the conversion was cancelled";
    case -986:
        return u"the model's entities or a material colour could not be read";
    // Any other code, positive ones included, gets the generic phrase.
    default:
        return u"the conversion failed";
    }
}

std::u16string FailureLine(std::int32_t result)
{
    const std::string code = std::to_string(result);
    std::u16string line = u"trivane: ";
    // to_string yields only ASCII digits and a minus sign, so widening each char is exact: -994
    // gives "trivane: -994: the ZVS file could not be written".
    line.append(code.begin(), code.end());
    line += u": ";
    line += ResultMeaning(result);
    return line;
}
