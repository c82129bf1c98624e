/*
 * Keeps one fault record per Operation in a process-wide array. The test setters write these
 * records, and the operations' hooks read them, counting skips and failures down on each hit.
 * g_anyFault lets both hooks return at once until some fault is set, and ClearFaults resets every
 * record together.
 */
#include "sketchup/api/FaultHooks.h"

#include <array>

namespace sk {
namespace {

struct Fault {
    bool failing = false;
    std::uint32_t skip = 0;
    std::uint32_t times = 0;
    std::size_t shortenBy = 0;
};

constexpr auto kOperations = static_cast<std::size_t>(Operation::Count);
std::array<Fault, kOperations> g_faults;
bool g_anyFault = false;

} // namespace

void FailOperation(Operation operation, std::uint32_t skip, std::uint32_t times)
{
    Fault& fault = g_faults[static_cast<std::size_t>(operation)];
    // A times of 0 marks nothing as failing, which turns off an earlier failure on this operation.
    fault.failing = times > 0;
    fault.skip = skip;
    fault.times = times;
    g_anyFault = true;
}

void ShortenList(Operation operation, std::size_t by)
{
    g_faults[static_cast<std::size_t>(operation)].shortenBy = by;
    g_anyFault = true;
}

void ClearFaults()
{
    g_faults = {};
    g_anyFault = false;
}

bool FaultHit(Operation operation)
{
    if (!g_anyFault) {
        return false;
    }
    Fault& fault = g_faults[static_cast<std::size_t>(operation)];
    if (!fault.failing) {
        return false;
    }
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    // UINT32_MAX never counts down. With skip 2 and times 1, calls one and two pass, the third
    // fails, and later calls pass again.
    if (fault.times != UINT32_MAX) {
        --fault.times;
        fault.failing = fault.times > 0;
    }
    return true;
}

std::size_t FaultShorten(Operation operation, std::size_t count)
{
    if (!g_anyFault) {
        return count;
    }
    const std::size_t by = g_faults[static_cast<std::size_t>(operation)].shortenBy;
    // A count of 3 shortened by 5 gives 0, never a wrapped value.
    return count > by ? count - by : 0;
}

} // namespace sk
