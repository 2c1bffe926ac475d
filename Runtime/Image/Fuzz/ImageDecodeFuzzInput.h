#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The decode entry's input: an 8-byte header, then the level's bytes.
//   0  format, an index into ImageDecodeFuzzFormats()
//   1  width - 1, 2  height - 1 (1 to 256)
//   3  read x, 4  read y, 5  read width, 6  read height (each may fall outside)
//   7  bilinear u and v: the high and low nibbles, in sixteenths of 1.5, from -0.25
// Shared by the entry and its seed writer.
constexpr size_t kImageDecodeFuzzHeader = 8;

// Every compressed format and every CPU image format.
const std::vector<int32_t>& ImageDecodeFuzzFormats();

// The bytes the decoders and readers read of a level: whole blocks for the
// block formats (PVRTC at least its 2 x 2 grid), rows of pixels otherwise.
size_t ImageDecodeFuzzLevelBytes(int32_t format, int32_t width, int32_t height);
