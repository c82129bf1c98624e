// Paths as the system names files. Portable code holds a path as UTF-16;
// Linux names files by bytes, mostly but not always UTF-8. Valid UTF-8
// converts as text does, and every other byte 0x80-0xFF is carried as the
// lone surrogate U+DC80-U+DCFF, so that any name the file system accepts
// comes back as the same bytes. Every path that crosses between bytes and
// UTF-16 goes through these two functions.
// Windows names files in UTF-16: the layer hands a path to the wide calls as
// it is (ToWidePath), and the bytes of a path are its UTF-8 (what SketchUp
// takes), a lone surrogate kept as its own three bytes so that it comes back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The path named by these bytes (a file name, an argument, an environment
// variable).
std::u16string FromNativePath(std::string_view bytes);

// The bytes that name this path; nothing when no file name can stand for it:
// an empty path, a NUL inside, or a surrogate FromNativePath never makes (an
// unpaired one outside U+DC80-U+DCFF, or carried bytes that together read as
// UTF-8 and so are another path's name). Such a path is refused rather than
// guessed at, so that it never opens another file.
std::optional<std::string> ToNativePath(std::u16string_view path);

#if defined(_WIN32)
// The path for the wide system calls: the same units; nothing for an empty
// path or one with a NUL inside. On Windows ToNativePath refuses only those too.
std::optional<std::wstring> ToWidePath(std::u16string_view path);

// A path as the wide system calls and std::filesystem give it.
std::u16string FromNativePath(std::wstring_view path);
#endif

} // namespace platform
