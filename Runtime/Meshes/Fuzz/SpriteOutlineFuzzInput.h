#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"

// The outline entry's input: a 10-byte header (width - 1 and height - 1 below
// 128, the rect's x, y, width and height as signed bytes, the alpha tolerance,
// the extrusion as a signed byte, hole detection, the detail as (byte - 32) /
// 128), then one alpha byte per pixel (missing ones transparent), then 16-bit
// little-endian indices into the eight vertices of a polygon sprite.
struct SpriteOutlineFuzzInput
{
    int width = 1;
    int height = 1;
    Rectf rect;
    int alphaTolerance = 0;
    int extrusion = 0;
    bool holeDetection = false;
    float detail = 0.0f;
    std::vector<ColorRGBA32> pixels;
    std::vector<uint16_t> indices;
};

constexpr size_t kSpriteOutlineFuzzHeaderSize = 10;
constexpr int kSpriteOutlineFuzzVertexCount = 8;

SpriteOutlineFuzzInput DecodeSpriteOutlineFuzzInput(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeSpriteOutlineFuzzInput(const SpriteOutlineFuzzInput& input);
