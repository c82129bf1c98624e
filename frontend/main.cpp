#include <cstdio>

int main()
{
    std::puts("usage: trivane MODEL TEMPFOLDER OUT.zvs [PARTSNAME] | trivane FILE.ini");
    return 0;
}
