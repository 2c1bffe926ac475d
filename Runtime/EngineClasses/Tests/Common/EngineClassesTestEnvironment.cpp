#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/Object.h"

void EngineClassesTestEnvironment::SetUp()
{
    InitializeEngineClasses(
        [](ClassRegistry& registry, void* self) { static_cast<EngineClassesTestEnvironment*>(self)->RegisterTestClasses(registry); }, this);
    AfterStartup();
}

void EngineClassesTestEnvironment::TearDown()
{
    BeforeShutdown();
    dynamic_array<Object*> alive(MemLabel::BaseObject);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    // Nothing is sent while destroying, so once the game objects know, the order
    // does not matter.
    for (Object* object : alive)
    {
        if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
            static_cast<GameObject*>(object)->WillDestroyGameObject();
    }
    for (Object* object : alive)
        DestroySingleObject(object);
    CleanupEngineClasses();
}
