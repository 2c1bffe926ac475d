// korva-data: builds the data folder the player reads from a text description.

#include <iostream>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunDataTool(arguments, std::cout, std::cerr);
}
