// Names of the files a textured material leaves in the temporary folder.
#pragma once

#include <string>
#include <string_view>

namespace k2x {

// The material name made safe as part of a file name: each of " * / : < > ?
// \ | becomes a three-letter code; everything else is kept, nothing trimmed.
std::u16string SanitizeFileName(std::u16string_view text);

// Text from the model as part of a path: an unpaired surrogate names no file
// and becomes U+FFFD, the character its file name has always held.
std::u16string FileNameText(std::u16string_view text);

// The text after the last "\", "/" or ":" (the whole text when there is none).
std::u16string_view FileNamePart(std::u16string_view path);

} // namespace k2x
