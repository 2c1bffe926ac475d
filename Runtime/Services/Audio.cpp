#include "Runtime/Services/Audio.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
AudioModule s_DefaultAudioModule;
ServiceSlot<AudioModule> s_AudioModuleSlot{s_DefaultAudioModule};
} // namespace

AudioModule& GetAudioModule()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_AudioModuleSlot.Get();
}

void SetAudioModule(AudioModule* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_AudioModuleSlot.Set(services);
}

bool IsDefaultAudioModule()
{
    return s_AudioModuleSlot.IsDefault();
}
