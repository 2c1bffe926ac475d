/*
 * Process entry point; the status from RunGlesInfo becomes the exit code.
 */
#include "tools/GlesInfo/GlesInfo.h"

int main(int argc, const char** argv)
{
    return RunGlesInfo(argc, argv);
}
