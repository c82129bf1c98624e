// What the operations ask the test-only fault control (FaultInjection.h).
#pragma once

#include "sketchup/api/FaultInjection.h"

#include <cstddef>

namespace sk {

// True when the operation must fail on this call.
bool FaultHit(Operation operation);

// `count` less what a shortened list must leave out.
std::size_t FaultShorten(Operation operation, std::size_t count);

} // namespace sk
