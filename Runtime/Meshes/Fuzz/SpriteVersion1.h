#pragma once

// A sprite stored before vertex texture coordinates were derived: its
// "SpriteVertex" nodes at version 1 carry "uv" after "pos". Its type tree and
// bytes, for the engine-class read fuzzer's converting read of an older
// layout and its seeds.

#include <cstdint>
#include <vector>

class TypeTree;

void MakeSpriteVersion1Tree(TypeTree& tree);
// A quad of the rotation (settings bits 2 to 5), packed or not.
std::vector<uint8_t> WriteSpriteVersion1(uint32_t rotation, bool packed);
