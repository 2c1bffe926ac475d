// Any bytes through the PNG reader: a decoded image's pixels always match its
// size, within the reader's limits.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/EAGL/PNGImage.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

// Checks both outcomes of DecodePNG; the image, text and error are new for each input, so nothing
// carries over from the one before.
KORVA_FUZZ_ENTRY(PNGDecodeFuzzer)(const uint8_t* data, size_t size)
{
    EAGL::Image image;
    EAGL::PNGText text;
    std::string error;
    if (EAGL::DecodePNG(data, size, image, text, error))
    {
        // Comes first because the unsigned casts below would turn a negative side into a huge one.
        KORVA_FUZZ_CHECK(image.width > 0 && image.height > 0, "a decoded image has a size");
        KORVA_FUZZ_CHECK(static_cast<uint32_t>(image.width) <= EAGL::kPNGMaxSide &&
                             static_cast<uint32_t>(image.height) <= EAGL::kPNGMaxSide,
                         "sides within the limit");
        // Four bytes per pixel: a 3 by 2 image must hold 24.
        KORVA_FUZZ_CHECK(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4,
                         "pixels match the size");
    }
    else
        KORVA_FUZZ_CHECK(!error.empty(), "a refusal says why");
    return 0;
}
