// libFuzzer harness of the .skp reader: any input must be read or refused
// cleanly, and a model that is read must hold together.
#include "ModelReferences.h"

#include "sketchup/read/skp/SkpReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sk::Model model;
    std::string error;
    if (sk::skp::ReadSkp(data, size, model, error)) {
        if (!test_support::CheckReferences(model).empty()) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
