#pragma once

// The Animator's stored form version 2, with "m_AnimatePhysics" after the
// velocity blending: its type tree and bytes in its layout, for the
// engine-class read fuzzer's converting read of an older layout and its seeds.

#include <cstdint>
#include <vector>

class TypeTree;

void MakeAnimatorVersion2Tree(TypeTree& tree);
// An enabled Animator without references; the physics flag as given.
std::vector<uint8_t> WriteAnimatorVersion2(bool animatePhysics);
