/*
 * Joins the fixtures folder under the build-defined TRIVANE_SHARED_DIR with a relative path.
 */
#include "SharedFixtures.h"

namespace test_support {

std::filesystem::path SharedFixture(const std::filesystem::path& relative)
{
    return std::filesystem::path(TRIVANE_SHARED_DIR) / "fixtures" / relative;
}

} // namespace test_support
