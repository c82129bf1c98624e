// The conversion dialog in GTK 3: the program's dialog mode on Linux.
#pragma once

#include "frontend/K2XLoader.h"

// Starts GTK on the display the environment names; false when it names none
// or GTK cannot start there.
bool StartGtk();

// Shows the dialog until the user closes it; Convert calls the loader's
// converter. GTK must have been started.
void RunGtkConversionDialog(CK2XLoader& loader);
