/*
 * Keeps two independent slots, one for ray queries and one for other physics work, each over its
 * own static default. Installing one leaves the other unchanged, so a module that provides both
 * must set both.
 */
#include "Runtime/Services/Physics.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
IRaycast s_DefaultIRaycast;
ServiceSlot<IRaycast> s_IRaycastSlot{s_DefaultIRaycast};
IPhysics s_DefaultIPhysics;
ServiceSlot<IPhysics> s_IPhysicsSlot{s_DefaultIPhysics};
} // namespace

IRaycast& GetIRaycast()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_IRaycastSlot.Get();
}

void SetIRaycast(IRaycast* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_IRaycastSlot.Set(services);
}

bool IsDefaultIRaycast()
{
    return s_IRaycastSlot.IsDefault();
}

IPhysics& GetIPhysics()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_IPhysicsSlot.Get();
}

IPhysics& GetIPhysicsForLoading()
{
    // Reads the same slot as GetIPhysics, without the main-thread assertion that loading-thread
    // calls would trip.
    return s_IPhysicsSlot.Get();
}

void SetIPhysics(IPhysics* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_IPhysicsSlot.Set(services);
}

bool IsDefaultIPhysics()
{
    return s_IPhysicsSlot.IsDefault();
}
