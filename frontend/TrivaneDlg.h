// The conversion dialog on the Win32 API: the program's dialog mode.
#pragma once

#include "client/K2XLoader.h"

// Shows the dialog modally until the user closes it; Convert calls the
// loader's converter. The loader outlives the dialog.
void RunConversionDialog(CK2XLoader& loader);
