#include "Runtime/Services/Animation.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
VorbeltAnimation s_DefaultVorbeltAnimation;
ServiceSlot<VorbeltAnimation> s_VorbeltAnimationSlot{s_DefaultVorbeltAnimation};
} // namespace

int32_t VorbeltAnimation::StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const EngineString text = ScriptingStringToEngineString(name);
    return static_cast<int32_t>(CRC32End(UpdateCRC32(CRC32Begin(), text.c_str(), text.size())));
}

VorbeltAnimation& GetVorbeltAnimation()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_VorbeltAnimationSlot.Get();
}

void SetVorbeltAnimation(VorbeltAnimation* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_VorbeltAnimationSlot.Set(services);
}

bool IsDefaultVorbeltAnimation()
{
    return s_VorbeltAnimationSlot.IsDefault();
}
