/*
 * Holds the current analytics service in a slot that falls back to a default object, so callers
 * always get a reference to call through.
 */
#include "Runtime/Services/Analytics.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assert.h"

namespace
{
AnalyticsServices s_DefaultAnalyticsServices;
ServiceSlot<AnalyticsServices> s_AnalyticsServicesSlot{s_DefaultAnalyticsServices};
} // namespace

UserCustomEvent* AnalyticsServices::CustomEventDataCreate(const EngineString& /*name*/)
{
    // Even the default makes a real event; the name is dropped because the base event stores
    // nothing.
    return KORVA_NEW(UserCustomEvent, MemLabel::Default);
}

AnalyticsServices& GetAnalyticsServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_AnalyticsServicesSlot.Get();
}

void SetAnalyticsServices(AnalyticsServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_AnalyticsServicesSlot.Set(services);
}

bool IsDefaultAnalyticsServices()
{
    return s_AnalyticsServicesSlot.IsDefault();
}
