// korva-levels: solves, checks and dresses the game's levels.

#include <iostream>
#include <string>
#include <vector>

#include "tools/LevelTool/LevelCheck.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunLevelTool(arguments, std::cout, std::cerr);
}
