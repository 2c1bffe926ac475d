#pragma once

// The skeleton bone as native code sees it: both names as NUL-terminated UTF-8
// (null stays null), then position, rotation (x, y, z, w) and scale, packed.
// The managed record is KorvaEngine.SkeletonBone, its strings first.

#include <cstddef>

struct KorvaEngine_SkeletonBone;

namespace korva::bindings
{
struct SkeletonBoneNative
{
    char* name;
    char* parentName;
    float position[3];
    float rotation[4];
    float scale[3];
};
static_assert(sizeof(SkeletonBoneNative) == 2 * sizeof(char*) + 10 * sizeof(float), "the native form has no padding");

// New strings of the bone's names and a copy of its floats; release them with
// CleanUpSkeletonBone.
void SkeletonBoneToNative(const KorvaEngine_SkeletonBone* managed, SkeletonBoneNative& native);
// New managed strings of the native names and a copy of the floats.
void SkeletonBoneFromNative(const SkeletonBoneNative& native, KorvaEngine_SkeletonBone* managed);
// Frees both names and sets them to null.
void CleanUpSkeletonBone(SkeletonBoneNative& native);
} // namespace korva::bindings
