// tvgen: generates a converted program's metadata file and the C++ that goes
// with it from declaration files (*.tvd) and hand-written bodies (*.cpp).

#include <cstdio>
#include <cstring>

#include "tools/TarvicGen/Driver.h"
#include "tools/ToolVersion/ToolVersion.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s\n", GetToolVersionLine("tvgen").c_str());
        return 0;
    }
    return tvgen::RunCommandLine(argc, argv, stdout);
}
