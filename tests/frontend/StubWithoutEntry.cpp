// A library under the converter's file name that lacks its entry point.
#include "platform/Export.h"

TRIVCONV_EXPORT int TrivaneStubWithoutEntry()
{
    return 1;
}
