/*
 * Passes the command line to RunShaderBake and returns its result.
 */
#include "tools/ShaderBake/ShaderBake.h"

int main(int argc, char** argv)
{
    return RunShaderBake(argc, argv);
}
