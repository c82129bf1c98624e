// trivconv's main: the worker mode when started as one, else a run.
#pragma once

int BatchMain(int argc, char** argv);
