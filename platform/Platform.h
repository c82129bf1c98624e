// The thin OS layer. Everything that differs between Linux and Windows lives
// behind these headers: UTF-16 <-> UTF-8, opening files by UTF-16 path, the
// temporary folder, the process-wide message reporter and console output.
#pragma once

#include "platform/Console.h"
#include "platform/Export.h"
#include "platform/FileSystem.h"
#include "platform/MessageReporter.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"
