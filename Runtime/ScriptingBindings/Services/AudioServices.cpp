/*
 * Keeps one borrowed pointer to the current audio services, falling back to a static default when
 * given null.
 */
#include "Runtime/ScriptingBindings/Services/AudioServices.h"

namespace
{
AudioServices s_DefaultAudioServices;
AudioServices* s_AudioServices = &s_DefaultAudioServices;
} // namespace

AudioServices& GetAudioServices()
{
    return *s_AudioServices;
}

void SetAudioServices(AudioServices* services)
{
    s_AudioServices = services != nullptr ? services : &s_DefaultAudioServices;
}
