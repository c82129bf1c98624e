/*
 * Builds one constant table of UTF-16 dialog texts per language from the shared resource macros,
 * picks a table by language, and answers string-table ids from it. The tables have static storage,
 * so the views they hold, and the reference that DialogTextsFor returns, stay valid for the whole
 * run. SplitFileFilter returns views into whatever text it is given, so that text must outlive the
 * result.
 */
#include "frontend/DialogTexts.h"

#include "frontend/DialogResource.h"
#include "platform/Language.h"

namespace {

// u"" joined with a plain literal makes the UTF-8 text one UTF-16 literal.
#define DIALOG_TEXTS(LANG)                                                                                            \
    DialogTexts                                                                                                       \
    {                                                                                                                 \
        u"" DIALOG_TEXT_##LANG##_CAPTION, u"" DIALOG_TEXT_##LANG##_FONT_FACE, DIALOG_TEXT_##LANG##_FONT_POINTS,       \
            DIALOG_TEXT_##LANG##_FONT_WEIGHT, u"" DIALOG_TEXT_##LANG##_CONVERT, u"" DIALOG_TEXT_##LANG##_CLOSE,       \
            u"" DIALOG_TEXT_##LANG##_LOAD_LABEL, u"" DIALOG_TEXT_##LANG##_BROWSE, u"" DIALOG_TEXT_##LANG##_SAVE_LABEL, \
            u"" DIALOG_TEXT_##LANG##_FILE_FILTER, u"" DIALOG_TEXT_##LANG##_FILE_TITLE,                                \
            u"" DIALOG_TEXT_##LANG##_CONVERT_SUCCEEDED, u"" DIALOG_TEXT_##LANG##_CONVERT_FAILED                       \
    }

// The macro's field order must match the member order of DialogTexts, because aggregate
// initialisation binds by position; two string fields swapped would still compile.
const DialogTexts kEnglish = DIALOG_TEXTS(EN);
const DialogTexts kJapanese = DIALOG_TEXTS(JA);

} // namespace

std::u16string_view DialogTexts::String(int id) const
{
    // Only the four ids used by message boxes and the file dialog are mapped; control captions are
    // read by field.
    switch (id) {
    case IDS_FILE_FILTER:
        return fileFilter;
    case IDS_FILE_TITLE:
        return fileTitle;
    case IDS_CONVERT_SUCCEEDED:
        return convertSucceeded;
    case IDS_CONVERT_FAILED:
        return convertFailed;
    default:
        return {};
    }
}

const DialogTexts& DialogTextsFor(DialogLanguage language)
{
    // Every value other than Japanese gets the English table.
    return language == DialogLanguage::Japanese ? kJapanese : kEnglish;
}

DialogLanguage DialogLanguageOfLocale(std::string_view localeName)
{
    return platform::IsJapaneseLocale(localeName) ? DialogLanguage::Japanese : DialogLanguage::English;
}

DialogLanguage UserDialogLanguage()
{
    return platform::UserReadsJapanese() ? DialogLanguage::Japanese : DialogLanguage::English;
}

FileFilter SplitFileFilter(std::u16string_view filter)
{
    // Only the first bar counts: "SketchUp Files(*.skp) | *.skp" has it at index 22, giving
    // "SketchUp Files(*.skp) " and " *.skp"; with no bar the whole text is the description and the
    // pattern is empty.
    const std::size_t bar = filter.find(u'|');
    if (bar == std::u16string_view::npos) {
        return {filter, {}};
    }
    return {filter.substr(0, bar), filter.substr(bar + 1)};
}
