// Trivane: converts a SketchUp model into a ZVS file through the converter
// library, which it loads at run time.
#include "frontend/TrivaneApp.h"
#include "frontend/TrivaneGtkDlg.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    const std::vector<std::u16string> parameters = platform::ProgramParameters(argc, argv);
    // Only the dialog road starts GTK; without a display the usage text is
    // printed instead.
    const DialogRunner runDialog = parameters.empty() && StartGtk() ? RunGtkConversionDialog : nullptr;
    CTrivaneApp app;
    app.InitInstance(parameters, runDialog);
    const std::int32_t result = app.ExitInstance();
    // Only the low 8 bits reach the parent (the full code went to standard
    // error); a failure must never read as success there.
    if (result != 0 && (result & 0xFF) == 0) {
        return 1;
    }
    return result;
}
