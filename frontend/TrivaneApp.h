// The program's start-up and shutdown: parse the parameters, bind the
// converter, convert once in batch mode, release the library and hand back
// the result as the exit code.
#pragma once

#include "client/K2XLoader.h"

#include <cstdint>
#include <string>
#include <vector>

// Shows the conversion dialog on the program's loader until the user closes it.
using DialogRunner = void (*)(CK2XLoader& loader);

class CTrivaneApp {
public:
    // Any parameter at all selects batch mode. Without parameters the dialog
    // runs, or where there is none the usage text is printed.
    void InitInstance(const std::vector<std::u16string>& parameters, DialogRunner runDialog = nullptr);

    // Releases the library and returns the process exit code.
    std::int32_t ExitInstance();

    CK2XLoader m_loader;
    std::int32_t m_nResult = 0;
};

// The usage text printed when the program starts without parameters.
extern const char16_t kUsageText[];
