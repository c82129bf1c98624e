/*
 * Builds the file helpers that sit on top of the per-system calls. CreateUniqueFile tries numbered
 * sibling names through detail::CreateNewFile until one is created, and ReadWholeFile and
 * WriteWholeFile move a whole file's bytes in one call through OpenRegularFile and OpenFile.
 */
#include "platform/FileSystem.h"

#include "platform/FileSystemNative.h"

#include <cstdio>

namespace platform {

namespace {

// `path` with "~n" before its extension ("a.bmp" -> "a~1.bmp"); n = 0 gives
// the path itself.
std::u16string SiblingName(std::u16string_view path, int n)
{
    if (n == 0) {
        return std::u16string(path);
    }
    // A dot counts only when it lies in the last path component: for "dir.x/a" the slash comes
    // after the dot, so the suffix goes at the end, giving "dir.x/a~1".
    const std::size_t slash = path.find_last_of(u"/\\");
    std::size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        dot = path.size();
    }
    const std::string digits = std::to_string(n);
    std::u16string name(path.substr(0, dot));
    name += u'~';
    name.append(digits.begin(), digits.end());
    name += path.substr(dot);
    return name;
}

constexpr int kMaxSiblings = 10000;

} // namespace

std::u16string CreateUniqueFile(std::u16string_view path, bool suffixed)
{
    // Starting at 1 when suffixed skips the bare name. Taken moves on to the next n, while Failed
    // stops at once rather than trying more names.
    for (int n = suffixed ? 1 : 0; n < kMaxSiblings; ++n) {
        std::u16string candidate = SiblingName(path, n);
        const detail::Creation creation = detail::CreateNewFile(candidate);
        if (creation == detail::Creation::Created) {
            return candidate;
        }
        if (creation == detail::Creation::Failed) {
            return {};
        }
    }
    // Every name up to "~9999" was taken, and this answers empty, as a failure does.
    return {};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::u16string_view path, std::uint64_t maxBytes)
{
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> result;
    const auto size = FileSize(file);
    // A size that cannot be told or that exceeds maxBytes gives nothing; an empty file gives an
    // empty vector without any read.
    if (size && *size <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
        if (bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
            result = std::move(bytes);
        }
    }
    std::fclose(file);
    return result;
}

bool WriteWholeFile(std::u16string_view path, const void* data, std::size_t size)
{
    std::FILE* file = OpenFile(path, "wb");
    if (!file) {
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // The flush and close run even after a short write, so the file is always closed; any of the
    // three steps failing makes the answer false.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace platform
