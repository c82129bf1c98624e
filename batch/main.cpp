// trivconv: converts many SketchUp models into ZVS files, each in a process
// of its own, through the converter library loaded at run time.
#include "batch/BatchMain.h"

int main(int argc, char** argv)
{
    return BatchMain(argc, argv);
}
