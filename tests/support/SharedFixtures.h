// The real third-party files kept beside the project (shared/fixtures), which
// a checkout may lack: tests that need them skip when they are absent.
#pragma once

#include <filesystem>

namespace test_support {

// A file or folder below the fixtures folder; whether it exists is the caller's check.
std::filesystem::path SharedFixture(const std::filesystem::path& relative);

} // namespace test_support
