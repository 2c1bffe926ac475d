/*
 * Keeps one borrowed pointer to the current physics services; null puts the static default back,
 * so the getter's reference stays valid.
 */
#include "Runtime/ScriptingBindings/Services/PhysicsServices.h"

namespace
{
PhysicsServices s_DefaultPhysicsServices;
PhysicsServices* s_PhysicsServices = &s_DefaultPhysicsServices;
} // namespace

PhysicsServices& GetPhysicsServices()
{
    return *s_PhysicsServices;
}

void SetPhysicsServices(PhysicsServices* services)
{
    s_PhysicsServices = services != nullptr ? services : &s_DefaultPhysicsServices;
}
