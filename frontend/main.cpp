// Trivane: converts a SketchUp model into a ZVS file through the converter
// library, which it loads at run time.
#include "frontend/TrivaneApp.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    CTrivaneApp app;
    app.InitInstance(platform::ProgramParameters(argc, argv));
    // Only the low 8 bits reach the parent; the full code went to standard error.
    return app.ExitInstance();
}
