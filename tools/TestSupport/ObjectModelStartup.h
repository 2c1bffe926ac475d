#pragma once

// The object model's start-up and shutdown for tests and benchmarks, with the
// test classes they register; the test environments built on them are in
// ObjectModelEnvironment.h.

#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// Enters one test class into the registry: base from T::Super, the given
// factory, else none for an abstract type and T's own otherwise.
template <class T>
void RegisterTestClassAs(ClassRegistry& registry, int32_t classID, const char* name, const char* classNamespace = "",
                         ClassCallbacks callbacks = {}, bool isAbstract = false, ObjectFactory factory = nullptr)
{
    ClassRegistration registration;
    ClassRecord& record = registration.record;
    record.base = &T::Super::GetClassRecordStatic();
    if (factory != nullptr)
        record.factory = factory;
    else if constexpr (std::is_abstract_v<T>)
        record.factory = &ProduceAbstractObject;
    else
        record.factory = &ProduceObject<T>;
    record.className = name;
    record.classNamespace = classNamespace;
    record.classID = classID;
    record.size = static_cast<int32_t>(sizeof(T));
    record.isAbstract = isAbstract;
    registration.staticRecord = &T::s_ClassRecord;
    registration.callbacks = callbacks;
    registry.RegisterClass(registration);
}

struct NoTestMessages
{
    void operator()(MessageHandler&) const {}
};

// The object model's start-up in the engine's order: `registerClasses` enters
// the classes, which are then numbered, the messages numbered and the class
// callbacks run; `registerMessages` adds handlers before the tables are built.
template <class RegisterClasses, class RegisterMessages = NoTestMessages>
void RunObjectModelStartup(RegisterClasses&& registerClasses, RegisterMessages&& registerMessages = RegisterMessages{})
{
    InitCleanupRegistry::InitializeAll();
    ClassRegistry& registry = *GetClassRegistry();
    registerClasses(registry);
    registry.AssignRuntimeTypeIndices();
    MessageHandler& messages = GetMessageHandler();
    messages.InitializeMessageIdentifiers(registry, Object::GetClassRecordStatic());
    registry.CallInitializeClassCallbacks();
    registry.CallPostInitializeClassCallbacks();
    registerMessages(messages);
    messages.Initialize();
}

// As the engine's shutdown does: every object still alive is destroyed.
inline void DestroyAliveObjects(MemoryLabel arrayLabel = MemLabel::BaseObject)
{
    dynamic_array<Object*> alive(arrayLabel);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    for (Object* object : alive)
        DestroySingleObject(object);
}

inline void RunObjectModelShutdown()
{
    GetMessageHandler().Cleanup();
    GetClassRegistry()->CallCleanupClassCallbacks();
    InitCleanupRegistry::CleanupAll();
}

// Enters one class into the registry the way the engine's registration list
// does: base from T::Super, factory unless abstract, its callbacks when asked.
template <class T, bool WithCallbacks = false>
void RegisterClassForTest(ClassRegistry& registry, int32_t classID, const char* name, bool isAbstract = false,
                          const char* classNamespace = "")
{
    ClassCallbacks callbacks;
    if constexpr (WithCallbacks)
    {
        callbacks.initialize = &T::InitializeClass;
        callbacks.cleanup = &T::CleanupClass;
    }
    RegisterTestClassAs<T>(registry, classID, name, classNamespace, callbacks, isAbstract, isAbstract ? &ProduceAbstractObject : nullptr);
}

// Creates a registered object of the class by its record, awake mode 4 left to
// the caller.
template <class T> T* NewTestObject()
{
    return static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}
