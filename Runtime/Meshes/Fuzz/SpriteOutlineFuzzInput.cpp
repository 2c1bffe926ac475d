/*
 * Converts outline inputs to and from flat bytes: a fixed header, one alpha byte per pixel, then
 * two-byte indices, low byte first. Decoding turns input shorter than the header into a default
 * input.
 */
#include "Runtime/Meshes/Fuzz/SpriteOutlineFuzzInput.h"

#include <algorithm>
#include <cmath>

SpriteOutlineFuzzInput DecodeSpriteOutlineFuzzInput(const uint8_t* data, size_t size)
{
    SpriteOutlineFuzzInput input;
    if (size < kSpriteOutlineFuzzHeaderSize)
        return input;
    // The mask and the added one keep each side within 1 to 128, so 0x80 gives 1.
    input.width = (data[0] & 0x7F) + 1;
    input.height = (data[1] & 0x7F) + 1;
    // Read as signed, so the rectangle can start or extend below zero: 0xFF becomes -1.
    input.rect.x = static_cast<float>(static_cast<int8_t>(data[2]));
    input.rect.y = static_cast<float>(static_cast<int8_t>(data[3]));
    input.rect.width = static_cast<float>(static_cast<int8_t>(data[4]));
    input.rect.height = static_cast<float>(static_cast<int8_t>(data[5]));
    input.alphaTolerance = data[6];
    input.extrusion = static_cast<int8_t>(data[7]);
    input.holeDetection = data[8] != 0;
    // Byte 32 gives 0, byte 0 gives -0.25 and byte 96 gives 0.5.
    input.detail = (static_cast<float>(data[9]) - 32.0f) / 128.0f;
    const size_t count = static_cast<size_t>(input.width) * static_cast<size_t>(input.height);
    // Pixels the input has no byte for stay at alpha 0.
    input.pixels.assign(count, ColorRGBA32(255, 255, 255, 0));
    size_t at = kSpriteOutlineFuzzHeaderSize;
    for (size_t i = 0; i < count && at < size; ++i, ++at)
        input.pixels[i].a = data[at];
    // Starts only once the pixels are filled; an odd last byte is dropped.
    for (; at + 1 < size; at += 2)
        input.indices.push_back(static_cast<uint16_t>(data[at] | (data[at + 1] << 8)));
    return input;
}

std::vector<uint8_t> EncodeSpriteOutlineFuzzInput(const SpriteOutlineFuzzInput& input)
{
    // Needs values from -128 to 127; fractions are cut, so 2.7 is stored as 2.
    const auto byte = [](float value) { return static_cast<uint8_t>(static_cast<int8_t>(value)); };
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(input.width - 1),
                                  static_cast<uint8_t>(input.height - 1),
                                  byte(input.rect.x),
                                  byte(input.rect.y),
                                  byte(input.rect.width),
                                  byte(input.rect.height),
                                  static_cast<uint8_t>(input.alphaTolerance),
                                  static_cast<uint8_t>(static_cast<int8_t>(input.extrusion)),
                                  static_cast<uint8_t>(input.holeDetection ? 1 : 0),
                                  static_cast<uint8_t>(std::clamp(std::lround(input.detail * 128.0f + 32.0f), 0L, 255L))};
    // The pixel count must equal width times height, or decoding splits alpha and index bytes at
    // the wrong place.
    for (const ColorRGBA32& pixel : input.pixels)
        bytes.push_back(pixel.a);
    for (uint16_t index : input.indices)
    {
        bytes.push_back(static_cast<uint8_t>(index & 0xFF));
        bytes.push_back(static_cast<uint8_t>(index >> 8));
    }
    return bytes;
}
