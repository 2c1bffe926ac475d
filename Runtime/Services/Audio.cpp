/*
 * Holds the current audio service in a slot backed by a default IAudio, so engine code can call it
 * with or without a module.
 */
#include "Runtime/Services/Audio.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
IAudio s_DefaultIAudio;
ServiceSlot<IAudio> s_IAudioSlot{s_DefaultIAudio};
} // namespace

IAudio& GetIAudio()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_IAudioSlot.Get();
}

void SetIAudio(IAudio* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_IAudioSlot.Set(services);
}

bool IsDefaultIAudio()
{
    return s_IAudioSlot.IsDefault();
}
