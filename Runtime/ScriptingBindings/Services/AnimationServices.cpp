/*
 * Holds the current animation services, with a static default as fallback, and hashes names to
 * integers by CRC32.
 */
#include "Runtime/ScriptingBindings/Services/AnimationServices.h"

#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
AnimationServices s_DefaultAnimationServices;
AnimationServices* s_AnimationServices = &s_DefaultAnimationServices;
} // namespace

int32_t AnimationServices::StringToHash(ScriptingStringPtr name)
{
    // A null string hashes to 0 without being converted.
    if (name == nullptr)
        return 0;
    const EngineString text = ScriptingStringToEngineString(name);
    // The cast keeps the bits, so a CRC of 0xFFFFFFFF comes back as -1.
    return static_cast<int32_t>(CRC32End(UpdateCRC32(CRC32Begin(), text.c_str(), text.size())));
}

AnimationServices& GetAnimationServices()
{
    return *s_AnimationServices;
}

void SetAnimationServices(AnimationServices* services)
{
    s_AnimationServices = services != nullptr ? services : &s_DefaultAnimationServices;
}
