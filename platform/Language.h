// Which of the program's two languages the user reads: Japanese on a Japanese
// system, English on any other. The dialog and the console lines follow it.
#pragma once

#include <string_view>

namespace platform {

// Linux: the language of messages by the precedence setlocale gives it
// (LC_ALL, else LC_MESSAGES, else LANG), read from the environment so that a
// locale the system has not generated still picks it. Windows: the user's
// interface language, the one that picks the program's resources.
bool UserReadsJapanese();

// Whether the language part of a POSIX locale name such as "ja_JP.UTF-8" is
// "ja".
bool IsJapaneseLocale(std::string_view localeName);

} // namespace platform
