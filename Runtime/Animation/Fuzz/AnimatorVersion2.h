#pragma once

// The Animator's stored form version 2, with "m_AnimatePhysics" after the
// velocity blending: its type tree and bytes in its layout, for the
// engine-class read fuzzer's converting read of an older layout, its seeds
// and the Animator's tests of that read.

#include <cstdint>
#include <vector>

class TypeTree;

// An enabled Animator without references.
struct AnimatorVersion2Form
{
    bool animatePhysics = false;
    // Version 2 data of some writers lacks the flag.
    bool writesPhysicsFlag = true;
    int32_t updateMode = 2;
    int32_t cullingMode = 1;
};

void MakeAnimatorVersion2Tree(const AnimatorVersion2Form& form, TypeTree& tree);
std::vector<uint8_t> WriteAnimatorVersion2(const AnimatorVersion2Form& form);
