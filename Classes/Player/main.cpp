#include "Classes/Player/HeadlessPlayer.h"

int main(int argc, char** argv)
{
    return HeadlessPlayerMain(argc, argv);
}
