/*
 * Holds the current analytics services in one pointer that starts at a static default object, so
 * the getter can dereference it unchecked.
 */
#include "Runtime/ScriptingBindings/Services/AnalyticsServices.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
AnalyticsServices s_DefaultAnalyticsServices;
AnalyticsServices* s_AnalyticsServices = &s_DefaultAnalyticsServices;
} // namespace

UserCustomEvent* AnalyticsServices::CustomEventDataCreate(const EngineString& /*name*/)
{
    // Each call allocates a new event and keeps no pointer to it here.
    return KORVA_NEW(UserCustomEvent, MemLabel::Default);
}

AnalyticsServices& GetAnalyticsServices()
{
    return *s_AnalyticsServices;
}

void SetAnalyticsServices(AnalyticsServices* services)
{
    s_AnalyticsServices = services != nullptr ? services : &s_DefaultAnalyticsServices;
}
