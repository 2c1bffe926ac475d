// tvgen: generates a converted program's metadata file and the C++ that goes
// with it from declaration files (*.tvd) and hand-written bodies (*.cpp).

#include <cstdio>

#include "tools/TarvicGen/Driver.h"

int main(int argc, char** argv)
{
    return tvgen::RunCommandLine(argc, argv, stdout);
}
