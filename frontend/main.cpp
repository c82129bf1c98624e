// Trivane: converts a SketchUp model into a ZVS file through the converter
// library, which it loads at run time.
#include "frontend/TrivaneApp.h"
#include "frontend/TrivaneGtkDlg.h"
#include "platform/CommandLine.h"
#include "platform/DynamicLibrary.h"

#include <cstdlib>

namespace {

RunGtkConversionDialogFunc g_runGtkDialog = nullptr;

void RunGtkDialog(CK2XLoader& loader)
{
    g_runGtkDialog(&loader);
}

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The GTK dialog where there is a display it can start on; else none, and
// the usage text is printed. Once GTK has been started, even in vain, its
// library stays loaded: GTK cannot be unloaded.
DialogRunner GtkDialog()
{
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        return nullptr;
    }
    const platform::LibraryHandle library =
        platform::OpenLibrary(platform::SharedLibraryFileName(kGtkDialogLibraryName));
    const auto start = reinterpret_cast<StartGtkFunc>(platform::FindSymbol(library, "StartGtk"));
    g_runGtkDialog = reinterpret_cast<RunGtkConversionDialogFunc>(platform::FindSymbol(library, "RunGtkConversionDialog"));
    if (!start || !g_runGtkDialog) {
        platform::CloseLibrary(library);
        return nullptr;
    }
    return start() ? RunGtkDialog : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::u16string> parameters = platform::ProgramParameters(argc, argv);
    // Only the dialog road loads GTK.
    const DialogRunner runDialog = parameters.empty() ? GtkDialog() : nullptr;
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
