#pragma once

#include <cstdint>

// Rebuilds levels 1 and below of one image (2D, a cube face, an array slice or
// a whole volume) from level 0, each level from the previous one. The levels
// lie back to back; a volume level holds its slices one after another.
void GenerateMipMaps(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format);
