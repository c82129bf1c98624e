// Plain-language meaning of a conversion result, for the one line that batch
// mode writes to standard error (exit statuses keep only 8 bits on Linux, so
// the full code has to be told there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::u16string_view ResultMeaning(std::int32_t result);

// "trivane: <code>: <meaning>"
std::u16string FailureLine(std::int32_t result);
