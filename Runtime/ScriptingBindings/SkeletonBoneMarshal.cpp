/*
 * Converts a skeleton bone between its managed record and the native form, copying the floats in
 * blocks and making new strings for the names. The way to native allocates names that
 * CleanUpSkeletonBone must free; the way back leaves the native names with their owner.
 */
#include "Runtime/ScriptingBindings/SkeletonBoneMarshal.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/ScriptingBindings/BindingsCommon.h"

namespace
{
// KorvaEngine.SkeletonBone's fields in order.
struct ManagedSkeletonBone
{
    System_String* name;
    System_String* parentName;
    float position[3];
    float rotation[4];
    float scale[3];
};

char* NativeName(System_String* text)
{
    if (korva::bindings::IsNullString(text))
        return nullptr;
    const EngineString utf8 = korva::bindings::ToEngineString(text);
    // The extra byte holds the terminator, so an empty name is an allocation of one byte and stays
    // distinct from null.
    auto* copy = static_cast<char*>(std::malloc(utf8.size() + 1));
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}
} // namespace

namespace korva::bindings
{
void SkeletonBoneToNative(const KorvaEngine_SkeletonBone* managed, SkeletonBoneNative& native)
{
    const auto* bone = reinterpret_cast<const ManagedSkeletonBone*>(managed);
    // Overwrites the old pointer without freeing it, so names already held must be cleaned up
    // first.
    native.name = NativeName(bone->name);
    native.parentName = NativeName(bone->parentName);
    std::memcpy(native.position, bone->position, sizeof(native.position));
    std::memcpy(native.rotation, bone->rotation, sizeof(native.rotation));
    std::memcpy(native.scale, bone->scale, sizeof(native.scale));
}

void SkeletonBoneFromNative(const SkeletonBoneNative& native, KorvaEngine_SkeletonBone* managed)
{
    auto* bone = reinterpret_cast<ManagedSkeletonBone*>(managed);
    bone->name = NewManagedStringOrNull(native.name);
    bone->parentName = NewManagedStringOrNull(native.parentName);
    std::memcpy(bone->position, native.position, sizeof(bone->position));
    std::memcpy(bone->rotation, native.rotation, sizeof(bone->rotation));
    std::memcpy(bone->scale, native.scale, sizeof(bone->scale));
}

void CleanUpSkeletonBone(SkeletonBoneNative& native)
{
    std::free(native.name);
    std::free(native.parentName);
    // With null pointers a second cleanup frees nothing.
    native.name = nullptr;
    native.parentName = nullptr;
}
} // namespace korva::bindings
