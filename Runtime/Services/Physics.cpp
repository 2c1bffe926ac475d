#include "Runtime/Services/Physics.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
PhysicsModule s_DefaultPhysicsModule;
ServiceSlot<PhysicsModule> s_PhysicsModuleSlot{s_DefaultPhysicsModule};
} // namespace

PhysicsModule& GetPhysicsModule()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_PhysicsModuleSlot.Get();
}

void SetPhysicsModule(PhysicsModule* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_PhysicsModuleSlot.Set(services);
}

bool IsDefaultPhysicsModule()
{
    return s_PhysicsModuleSlot.IsDefault();
}
