// Writes the decode entry's seeds from our own writers: seeded random ETC
// blocks, test cards compressed by astc-encoder, hand-built PVRTC blocks and
// CPU test cards of every image format.

#include <cstdint>
#include <vector>

#include "Runtime/Image/Fuzz/ImageDecodeFuzzInput.h"
#include "Runtime/Image/Tests/BlockTestData.h"
#include "Runtime/Image/Tests/ImageTestCard.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Packs the arguments into the header the entry parses, followed by the payload. Sizes are stored
// less one, so 256 fits a byte as 255. A format missing from the list leaves index 0, which
// selects the list's first format.
SeedInput MakeImageDecodeSeed(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& bytes, uint8_t x, uint8_t y,
                              uint8_t w, uint8_t h)
{
    const std::vector<int32_t>& formats = ImageDecodeFuzzFormats();
    uint8_t index = 0;
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == format)
            index = static_cast<uint8_t>(i);
    // The last byte, 0x5A, has nibbles 5 and 10, which the entry turns into u = 0.21875 and v =
    // 0.6875.
    const uint8_t header[] = {index, static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1), x, y, w, h, 0x5A};
    SeedInput seed;
    AppendBytes(seed, header, sizeof(header));
    // The payload may be shorter than the level, as the entry leaves the remaining bytes zero.
    AppendBytes(seed, bytes.data(), bytes.size());
    return seed;
}

SeedCorpus MakeImageDecodeSeeds()
{
    SeedCorpus seeds;
    // Side 6 rounds up to 2 x 2 blocks with partly used edges, while side 16 is exactly 4 x 4
    // blocks.
    for (int32_t format : {kTexFormatETC_RGB4, kTexFormatETC2_RGB, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8})
        for (int32_t side : {6, 16})
        {
            const size_t blocks = static_cast<size_t>((side + 3) / 4) * ((side + 3) / 4);
            seeds.push_back(
                MakeImageDecodeSeed(format, side, side, MakeRandomBlocks(blocks, format == 47 ? 16 : 8, 40u + side), 1, 2, 3, 3));
        }
    const std::vector<uint8_t> card = MakeRGBATestCard(20, 12, 77);
    // Visits formats 48, 53 and 58.
    for (int32_t format = 48; format <= 59; format += 5)
        seeds.push_back(MakeImageDecodeSeed(format, 20, 12, CompressASTCTestCard(card, 20, 12, GetASTCBlockSide(format)), 7, 3, 2, 2));
    // The same 2 x 2 blocks serve both PVRTC seeds, since 8 x 8 at 4 bits and 16 x 8 at 2 bits per
    // pixel both take 32 bytes.
    const std::vector<uint8_t> pvrtc = MakePVRTCBlocks(2,
                                                       [](uint32_t bx, uint32_t by, uint32_t& modulation, uint32_t& colors)
                                                       {
                                                           // Each byte 0xE4 is binary 11 10 01 00, so it
                                                           // contains all four 2-bit modulation values.
                                                           modulation = 0xE4E4E4E4u;
                                                           colors = PVRTCOpaqueColors(31, bx * 15, 0, 0, by * 31, 31, (bx ^ by) != 0);
                                                       });
    seeds.push_back(MakeImageDecodeSeed(kTexFormatPVRTC_RGBA4, 8, 8, pvrtc, 0, 0, 8, 8));
    seeds.push_back(MakeImageDecodeSeed(kTexFormatPVRTC_RGB2, 16, 8, pvrtc, 0, 0, 16, 8));
    // At 9 x 5 the read region, columns 2 to 6 and rows 1 to 3, lies wholly inside the image.
    for (int32_t format : ImageTestFormats())
        seeds.push_back(
            MakeImageDecodeSeed(format, 9, 5, MakeImageTestCard(9, 5, format, 500u + static_cast<uint32_t>(format)), 2, 1, 5, 3));
    // The largest float level filtered into the largest target: over a second
    // when the filtered blit read the whole level.
    seeds.push_back(MakeImageDecodeSeed(kTexFormatRGBAFloat, 256, 256, std::vector<uint8_t>(27, 0x3F), 0, 0, 64, 64));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ImageDecodeSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeImageDecodeSeeds(); });
}
