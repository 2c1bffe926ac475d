// The 2D physics module's line of the engine module list: the manager lives
// from the modules' initialisation to their clean-up; the world itself is
// started and ended by the Physics2DSettings class, inside that lifetime.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Services/Physics2D.h"

namespace
{
void CreatePhysics2DManager()
{
    Physics2DManager* manager = KORVA_NEW(Physics2DManager, MemLabel::Physics2D);
    SetPhysics2DManager(manager);
    // A provider a test installed before start-up keeps its place.
    if (IsDefaultIPhysics2D())
        SetIPhysics2D(manager);
}

void ReservedPhysics2DStep()
{
}

void DestroyPhysics2DManager()
{
    Physics2DManager* manager = GetPhysics2DManagerPtr();
    if (manager == nullptr)
        return;
    if (&GetIPhysics2D() == manager)
        SetIPhysics2D(nullptr);
    SetPhysics2DManager(nullptr);
    KORVA_DELETE(manager, MemLabel::Physics2D);
}
} // namespace

void RegisterPhysics2DModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CreatePhysics2DManager);
    callbacks.reserved.Register(&ReservedPhysics2DStep);
    callbacks.cleanup.Register(&DestroyPhysics2DManager);
}

void RemovePhysics2DModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&CreatePhysics2DManager);
    callbacks.reserved.Unregister(&ReservedPhysics2DStep);
    callbacks.cleanup.Unregister(&DestroyPhysics2DManager);
}
