// Files by UTF-16 path. On Linux the path is handed to the C runtime as the
// bytes ToNativePath gives (a path it refuses opens nothing); the Windows
// build uses the wide C-runtime calls instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// fopen with a UTF-16 path; null on failure (also for an empty path or one
// ToNativePath refuses).
std::FILE* OpenFile(std::u16string_view path, const char* mode);

// fopen(path, "rb") of a regular file only (a link to one is followed): a
// FIFO or a device could block the open or its reads for ever. When it is
// refused for being something else, *notRegular (if given) says so.
std::FILE* OpenRegularFile(std::u16string_view path, bool* notRegular = nullptr);

// The same for a path held as the system's bytes (NativePath.h), so that a
// path given as bytes is not turned into UTF-16 and back on the way.
std::FILE* OpenRegularNativeFile(std::string_view nativePath, bool* notRegular = nullptr);

bool FileExists(std::u16string_view path);
bool RemoveFile(std::u16string_view path);

// Moves `from` over `to`, replacing `to` when it exists, in one step where the
// platform allows it.
bool ReplaceFile(std::u16string_view from, std::u16string_view to);

// Creates an empty file at `path`, or where that name is taken at the first
// free name made by inserting a suffix before the extension ("a.bmp" ->
// "a~1.bmp", "a~2.bmp", ...; only those when `suffixed`). The creation is
// exclusive, so that concurrent callers never get one name. Answers the name,
// or empty when no file could be created.
std::u16string CreateUniqueFile(std::u16string_view path, bool suffixed = false);

// The whole file, or nothing when it cannot be read, is not a regular file
// (OpenRegularFile) or is larger than maxBytes.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::u16string_view path, std::uint64_t maxBytes);

// Size in bytes of an open file, or nothing when it cannot be told.
std::optional<std::uint64_t> FileSize(std::FILE* file);

// Flushes the file's buffer and asks the system to put its bytes on the disk,
// so that a file renamed into place afterwards survives a crash.
bool SyncFile(std::FILE* file);

// Writes the bytes and closes the file, checking both.
bool WriteWholeFile(std::u16string_view path, const void* data, std::size_t size);

} // namespace platform
