// korva-frame-check: the frames a player run wrote are more than a cleared
// screen. Each PNG given is read; one whose every pixel is the same colour is
// named with that colour, as nothing was drawn over the clear.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/EAGL/PNGImage.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
const char kUsage[] = "Usage: korva-frame-check FILE...\n"
                      "\n"
                      "Reads each PNG file and prints \"<file>: one colour RRGGBBAA\" for every one\n"
                      "whose pixels are all the same colour (a frame that shows only its clear).\n"
                      "  --help, --version\n"
                      "Exit status 0 when every file has more than one colour, 1 when one has only\n"
                      "one or cannot be read (named on standard error), 2 for a usage error.\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "korva-frame-check: no files given\n%s", kUsage);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s\n", GetToolVersionLine("korva-frame-check").c_str());
        return 0;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--", 2) == 0)
        {
            std::fprintf(stderr, "korva-frame-check: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    for (int i = 1; i < argc; ++i)
    {
        EAGL::Image image;
        EAGL::PNGText text;
        std::string error;
        if (!EAGL::ReadPNGFile(argv[i], image, text, error))
        {
            std::fprintf(stderr, "korva-frame-check: %s: %s\n", argv[i], error.c_str());
            status = 1;
            continue;
        }
        uint32_t colour = 0;
        if (EAGL::IsOneColour(image, colour))
        {
            std::printf("%s: one colour %08" PRIX32 "\n", argv[i], colour);
            status = 1;
        }
    }
    return status;
}
