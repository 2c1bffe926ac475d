/*
 * Starts the engine classes in SetUp and undoes it in TearDown in reverse, with the derived
 * environment's hooks running while the classes are registered.
 */
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "tools/TestSupport/GameObjectTestSupport.h"

void EngineClassesTestEnvironment::SetUp()
{
    InstallEngineModules();
    InitializeEngineClasses(
        [](ClassRegistry& registry, void* self) { static_cast<EngineClassesTestEnvironment*>(self)->RegisterTestClasses(registry); }, this);
    AfterStartup();
}

void EngineClassesTestEnvironment::TearDown()
{
    BeforeShutdown();
    // Objects are gathered and destroyed before CleanupEngineClasses, because destroying them
    // still needs their registered classes.
    dynamic_array<Object*> alive(MemLabel::BaseObject);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    DestroyTellingGameObjectsFirst(alive);
    CleanupEngineClasses();
    RemoveEngineModules();
}
