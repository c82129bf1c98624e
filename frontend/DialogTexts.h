// The conversion dialog's texts in one language, as UTF-16, taken from the
// same definitions as the Windows resources.
#pragma once

#include <string_view>

enum class DialogLanguage { English, Japanese };

struct DialogTexts {
    std::u16string_view caption;
    std::u16string_view fontFace;
    int fontPoints;
    int fontWeight; // 0: the font's default
    std::u16string_view convert;
    std::u16string_view close;
    std::u16string_view loadLabel;
    std::u16string_view browse;
    std::u16string_view saveLabel;
    std::u16string_view fileFilter; // description and pattern, split at the bar
    std::u16string_view fileTitle;
    std::u16string_view convertSucceeded;
    std::u16string_view convertFailed;

    // String 2001 to 2004 of the string table; empty for any other id.
    std::u16string_view String(int id) const;
};

const DialogTexts& DialogTextsFor(DialogLanguage language);

// The language of a POSIX locale name such as "ja_JP.UTF-8": Japanese when
// its language part is "ja", English for any other.
DialogLanguage DialogLanguageOfLocale(std::string_view localeName);

// The language the user reads (platform/Language.h).
DialogLanguage UserDialogLanguage();

// The file dialog's filter: the text before the first bar describes it, the
// text after it is the pattern. The blanks around the bar stay with them.
struct FileFilter {
    std::u16string_view description;
    std::u16string_view pattern;
};
FileFilter SplitFileFilter(std::u16string_view filter);
