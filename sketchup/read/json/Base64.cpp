/*
 * Converts between bytes and base64 text. Encoding packs each 3 bytes into four 6-bit indices into
 * kAlphabet. Decoding looks each character up in kTable, which is built from that same alphabet at
 * compile time, and unpacks groups of four back into 3 bytes, counting '=' to refuse malformed
 * tails.
 */
#include "sketchup/read/json/Base64.h"

#include <array>

namespace sk {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, '=' included, maps to -1, so the decoder rejects it with one
// lookup.
constexpr std::array<std::int8_t, 256> MakeTable()
{
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) {
        v = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr auto kTable = MakeTable();

} // namespace

std::string EncodeBase64(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over: the single byte 0x4D gives v = 0x4D0000, indices 19 and 16,
    // and so "TQ==".
    if (i < size) {
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (i + 1 < size) {
            v |= std::uint32_t{data[i + 1]} << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = kTable[static_cast<unsigned char>(c)];
        // A data character after any '=' is refused, so padding can only end the text, with white
        // space aside.
        if (v < 0 || padding > 0) {
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A lone leftover character holds only 6 bits, less than a byte. '=' must bring the last group
    // to exactly four, so "TQ" or "TQ=" (count 2, padding 1) is refused, and so is padding after a
    // complete group.
    if (count == 1 || (count == 0 && padding != 0) || (count > 0 && padding != 4 - count)) {
        return std::nullopt;
    }
    // Two characters carry 12 bits, the top 8 being the byte; three carry 18, the top 16 being two
    // bytes. For "TQ==", bits = 19 << 6 | 16 = 1232, and 1232 >> 4 = 77 = 0x4D.
    if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

} // namespace sk
