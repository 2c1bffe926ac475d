// Writes the PNG reader's seed corpus with our own writer: small images with
// and without text chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakePNGSeeds()
{
    SeedCorpus seeds;
    struct Size
    {
        int width;
        int height;
    };
    for (const Size& size : {Size{1, 1}, Size{3, 2}, Size{16, 4}})
    {
        EAGL::Image image;
        image.width = size.width;
        image.height = size.height;
        for (int i = 0; i < size.width * size.height * 4; ++i)
            image.pixels.push_back(static_cast<uint8_t>(i * 37));
        for (const EAGL::PNGText& text : {EAGL::PNGText{}, EAGL::PNGText{{"GL_RENDERER", "llvmpipe"}, {"GL_VERSION", "OpenGL ES 3.2"}}})
        {
            std::vector<uint8_t> bytes;
            std::string error;
            if (EAGL::EncodePNG(image, text, bytes, error))
                seeds.push_back(bytes);
        }
    }
    // Found by fuzzing: a text chunk that claims two gigabytes the file does not hold.
    if (!seeds.empty())
    {
        std::vector<uint8_t> claiming = seeds.front();
        const uint8_t header[] = {0x7F, 0x00, 0x00, 0x18, 't', 'E', 'X', 't', 'a', 0};
        claiming.insert(claiming.end() - 12, header, header + sizeof(header));
        seeds.push_back(claiming);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(PNGSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakePNGSeeds(); });
}
