/*
 * Holds the process-wide quality provider in one slot, starting at a built-in default.
 */
#include "Runtime/Services/Quality.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
// This default keeps state: a shadow distance set through it stays and shows again when null
// restores it.
QualityServices s_DefaultQualityServices;
ServiceSlot<QualityServices> s_QualityServicesSlot{s_DefaultQualityServices};
} // namespace

QualityServices& GetQualityServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_QualityServicesSlot.Get();
}

void SetQualityServices(QualityServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_QualityServicesSlot.Set(services);
}

bool IsDefaultQualityServices()
{
    return s_QualityServicesSlot.IsDefault();
}
