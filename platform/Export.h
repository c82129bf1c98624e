// Marks the few functions the converter library exports with C linkage.
#pragma once

#if defined(_WIN32)
#define TRIVCONV_EXPORT extern "C" __declspec(dllexport)
#else
#define TRIVCONV_EXPORT extern "C" __attribute__((visibility("default")))
#endif
