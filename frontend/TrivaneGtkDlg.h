// The conversion dialog in GTK 3: the program's dialog mode on Linux. It is
// a library of its own (libTrivaneGtkDialog.so beside the program), loaded
// only when the program starts without parameters, so that batch mode never
// loads GTK.
#pragma once

#include "client/K2XLoader.h"

#define TRIVANE_GTK_EXPORT extern "C" __attribute__((visibility("default")))

// The library's bare name; the platform adds its own prefix and suffix.
inline constexpr char16_t kGtkDialogLibraryName[] = u"TrivaneGtkDialog";

// Starts GTK on the display the environment names; false when GTK cannot
// start there.
TRIVANE_GTK_EXPORT bool StartGtk();
using StartGtkFunc = bool (*)();

// Shows the dialog until the user closes it; Convert calls the loader's
// converter. GTK must have been started.
TRIVANE_GTK_EXPORT void RunGtkConversionDialog(CK2XLoader* loader);
using RunGtkConversionDialogFunc = void (*)(CK2XLoader* loader);
