/*
 * Holds the process-wide 2D physics provider in one slot that starts out pointing at a do-nothing
 * default, so callers get a usable reference before any install.
 */
#include "Runtime/Services/Physics2D.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
IPhysics2D s_DefaultPhysics2D;
ServiceSlot<IPhysics2D> s_Physics2DSlot{s_DefaultPhysics2D};
} // namespace

IPhysics2D& GetIPhysics2D()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_Physics2DSlot.Get();
}

void SetIPhysics2D(IPhysics2D* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_Physics2DSlot.Set(services);
}

bool IsDefaultIPhysics2D()
{
    return s_Physics2DSlot.IsDefault();
}
