// Trivane: converts a SketchUp model into a ZVS file through the converter
// library, which it loads at run time.
#include "frontend/TrivaneApp.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    CTrivaneApp app;
    app.InitInstance(platform::ProgramParameters(argc, argv));
    const std::int32_t result = app.ExitInstance();
    // Only the low 8 bits reach the parent (the full code went to standard
    // error); a failure must never read as success there.
    if (result != 0 && (result & 0xFF) == 0) {
        return 1;
    }
    return result;
}
