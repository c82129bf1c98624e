/*
 * Encodes and decodes the line protocol between worker and parent. Each message is a keyword and
 * space-separated fields ending in a newline. Text fields, a notice subject or a file path, are
 * hex-encoded so that they cannot hold a space or a newline. ApplyWorkerLine parses one line into
 * WorkerState and ignores any line whose keyword, field count or numbers do not fit. KeepMessage
 * stores the worker's console lines, with limits on their count and length.
 */
#include "batch/WorkerProtocol.h"

#include "platform/Utf.h"

#include <charconv>
#include <vector>

namespace {

std::string Hex(std::string_view bytes)
{
    // Two lower-case digits per byte, high half first. Empty input becomes "-" so that the field
    // is never empty; a trailing empty field would otherwise produce no word in Words.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text.empty() ? "-" : text;
}

std::string Unhex(std::string_view text)
{
    std::string bytes;
    if (text == "-") {
        return bytes;
    }
    // Two digits are read at a time, and a trailing odd digit is not read. A pair that from_chars
    // cannot read adds a 0 byte.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned value = 0;
        std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        bytes += static_cast<char>(value);
    }
    return bytes;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < line.size()) {
        // Splits on single spaces: two spaces in a row give an empty word between them, and a
        // trailing space adds no word.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

template <typename T>
bool Number(std::string_view text, T& value)
{
    // The whole text must be a number, so "12x" is refused, as is a value outside the range of T.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string ProgressMessage(std::uint64_t done, std::uint64_t total)
{
    return "progress " + std::to_string(done) + " " + std::to_string(total) + "\n";
}

std::string NoticeMessage(const K2XNotice& notice)
{
    // A null subject is sent as empty, which Hex writes as "-".
    const std::u16string_view subject = notice.subject ? std::u16string_view(notice.subject) : std::u16string_view();
    return "notice " + std::to_string(notice.kind) + " " + std::to_string(notice.fromWidth) + " " +
           std::to_string(notice.fromHeight) + " " + std::to_string(notice.toWidth) + " " +
           std::to_string(notice.toHeight) + " " + Hex(platform::ToUtf8(subject)) + "\n";
}

std::string CountsMessage(const K2XConvertCounts& counts)
{
    return "counts " + std::to_string(counts.parts) + " " + std::to_string(counts.meshes) + " " +
           std::to_string(counts.triangles) + " " + std::to_string(counts.colours) + " " +
           std::to_string(counts.textures) + "\n";
}

std::string ResultMessage(std::int32_t result)
{
    return "result " + std::to_string(result) + "\n";
}

std::string FileMessage(std::uint32_t kind, std::string_view nativePath)
{
    return "file " + std::to_string(kind) + " " + Hex(nativePath) + "\n";
}

void ApplyWorkerLine(std::string_view line, WorkerState& state)
{
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) {
        return;
    }
    // The field count must match exactly, so a line with extra words is ignored.
    if (w[0] == "progress" && w.size() == 3) {
        std::uint64_t done = 0, total = 0;
        if (Number(w[1], done) && Number(w[2], total)) {
            state.facesDone = done;
            state.facesTotal = total;
        }
    } else if (w[0] == "notice" && w.size() == 7) {
        ModelNotice notice;
        if (Number(w[1], notice.kind) && Number(w[2], notice.fromWidth) && Number(w[3], notice.fromHeight) &&
            Number(w[4], notice.toWidth) && Number(w[5], notice.toHeight)) {
            notice.subject = Unhex(w[6]);
            state.notices.push_back(std::move(notice));
        }
    } else if (w[0] == "counts" && w.size() == 6) {
        K2XConvertCounts c{};
        if (Number(w[1], c.parts) && Number(w[2], c.meshes) && Number(w[3], c.triangles) &&
            Number(w[4], c.colours) && Number(w[5], c.textures)) {
            state.counts = c;
        }
    } else if (w[0] == "result" && w.size() == 2) {
        std::int32_t result = 0;
        if (Number(w[1], result)) {
            state.result = result;
        }
    } else if (w[0] == "file" && w.size() == 3) {
        WrittenFile file;
        // A file with an empty path is not recorded.
        if (Number(w[1], file.kind) && w[2] != "-") {
            file.path = Unhex(w[2]);
            state.files.push_back(std::move(file));
        }
    } else if (w[0] == "crash" && w.size() == 2) {
        // A value that is not a number leaves crashSignal as it was, since from_chars does not
        // write on failure.
        Number(w[1], state.crashSignal);
    }
}

void KeepMessage(std::string_view line, WorkerState& state)
{
    // A line ending in \r\n keeps its \r here, so the \r is cut off.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        return;
    }
    // Keeps the last kMaxMessages lines by dropping the oldest. The list never grows past the
    // limit, because lines are added only here.
    if (state.messages.size() == kMaxMessages) {
        state.messages.erase(state.messages.begin());
    }
    // Longer lines are cut to kMaxMessageBytes bytes, which may split a UTF-8 character.
    state.messages.emplace_back(line.substr(0, kMaxMessageBytes));
}
