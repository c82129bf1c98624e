// Base64 (RFC 4648, with padding) for texture images embedded in model files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

std::string EncodeBase64(const std::uint8_t* data, std::size_t size);

// Nothing for text that is not base64 (wrong characters, bad padding or length);
// ASCII white space is skipped.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

} // namespace sk
