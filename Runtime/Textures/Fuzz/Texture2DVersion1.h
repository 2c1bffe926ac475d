#pragma once

// Texture2D's stored form version 1, with "m_MipMap" (bool) in place of
// "m_MipCount": its type tree and bytes in its layout, for the engine-class
// read fuzzer's converting read of an older layout and its seeds.

#include <cstdint>
#include <vector>

class TypeTree;

void MakeTexture2DVersion1Tree(TypeTree& tree);
// A readable texture of the size and format with the full chain's bytes.
std::vector<uint8_t> WriteTexture2DVersion1(int32_t width, int32_t height, int32_t format, bool mipMap);
