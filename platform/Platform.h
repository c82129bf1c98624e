// The thin OS layer. Everything that differs between Linux and Windows lives
// behind these headers: UTF-16 <-> UTF-8, paths as the system names files,
// opening files by UTF-16 path, the temporary folder, the process-wide
// message reporter, console output, run-time library loading, INI files and
// the program's parameters.
#pragma once

#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/DynamicLibrary.h"
#include "platform/Export.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/MessageReporter.h"
#include "platform/NativePath.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"
