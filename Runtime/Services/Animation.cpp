/*
 * Holds what the animation module installs: a service slot with a default behind it, and two plain
 * pointers, the IAnimation interface and the skin pose hook, which stay null until set. Name
 * hashing is implemented here, so it works without a module.
 */
#include "Runtime/Services/Animation.h"

#include <cstring>

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
AnimationServices s_DefaultAnimationServices;
ServiceSlot<AnimationServices> s_AnimationServicesSlot{s_DefaultAnimationServices};
IAnimation* s_IAnimation = nullptr;
} // namespace

int32_t AnimationServices::StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    // The bytes up to the first zero byte count.
    const EngineString text = ScriptingStringToEngineString(name);
    // The cast keeps the bits, so hashes from 0x80000000 up come out negative: 0xFFFFFFFF becomes
    // -1.
    return static_cast<int32_t>(CRC32End(UpdateCRC32(CRC32Begin(), text.c_str(), std::strlen(text.c_str()))));
}

AnimationServices& GetAnimationServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_AnimationServicesSlot.Get();
}

void SetAnimationServices(AnimationServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_AnimationServicesSlot.Set(services);
}

bool IsDefaultAnimationServices()
{
    return s_AnimationServicesSlot.IsDefault();
}

IAnimation* GetIAnimation()
{
    return s_IAnimation;
}

void SetIAnimation(IAnimation* module)
{
    // Only the pointer is stored; the module keeps ownership and must outlive its registration.
    s_IAnimation = module;
}

namespace
{
SkinPoseJobFunction s_SkinPoseJobHook = nullptr;
}

SkinPoseJobFunction GetSkinPoseJobHook()
{
    return s_SkinPoseJobHook;
}

void SetSkinPoseJobHook(SkinPoseJobFunction hook)
{
    s_SkinPoseJobHook = hook;
}
