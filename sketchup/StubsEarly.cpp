// Placeholder bodies until the loader and checks are written.
#include "sketchup/FaultInjection.h"
#include "sketchup/ModelFile.h"

namespace sk {

// These three ignore their arguments and record nothing, so no operation is made to fail or
// shortened.
void FailOperation(Operation, std::uint32_t, std::uint32_t) {}
void ShortenList(Operation, std::size_t) {}
void ClearFaults() {}

// Never reads the path; callers get a default result with only the error text set.
LoadResult LoadModelFile(std::string_view)
{
    LoadResult result;
    result.error = "model files cannot be opened yet";
    return result;
}

LoadResult LoadModelBytes(const std::uint8_t*, std::size_t, std::string_view, bool)
{
    LoadResult result;
    result.error = "model files cannot be opened yet";
    return result;
}

} // namespace sk
