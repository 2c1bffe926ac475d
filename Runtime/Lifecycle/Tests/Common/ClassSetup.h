#pragma once

#include <gtest/gtest.h>

#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// Enters one class into the registry the way the engine's registration list
// does: base from T::Super, factory unless abstract, its callbacks when asked.
template<class T, bool WithCallbacks = false>
void RegisterClassForTest(ClassRegistry& registry, int32_t classID, const char* name, bool isAbstract = false,
                          const char* classNamespace = "")
{
    ClassRegistration registration;
    ClassRecord& record = registration.record;
    record.base = &T::Super::GetClassRecordStatic();
    if constexpr (std::is_abstract_v<T>)
        record.factory = &ProduceAbstractObject;
    else
        record.factory = isAbstract ? &ProduceAbstractObject : &ProduceObject<T>;
    record.className = name;
    record.classNamespace = classNamespace;
    record.classID = classID;
    record.size = static_cast<int32_t>(sizeof(T));
    record.isAbstract = isAbstract;
    registration.staticRecord = &T::s_ClassRecord;
    if constexpr (WithCallbacks)
    {
        registration.callbacks.initialize = &T::InitializeClass;
        registration.callbacks.cleanup = &T::CleanupClass;
    }
    registry.RegisterClass(registration);
}

// The object model's start-up in the engine's order, with only the classes a
// test binary names, and its shutdown at the end of the process.
class ClassSetupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitCleanupRegistry::InitializeAll();
        ClassRegistry& registry = *GetClassRegistry();
        RegisterMessageParameterPseudoTypes(registry);
        RegisterClasses(registry);
        registry.AssignRuntimeTypeIndices();
        GetMessageHandler().InitializeMessageIdentifiers(registry, Object::GetClassRecordStatic());
        registry.CallInitializeClassCallbacks();
        registry.CallPostInitializeClassCallbacks();
        RegisterMessages(GetMessageHandler());
        GetMessageHandler().Initialize();
        AfterStartup();
    }

    void TearDown() override
    {
        BeforeShutdown();
        dynamic_array<Object*> alive(MemLabel::BaseObject);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
        GetMessageHandler().Cleanup();
        GetClassRegistry()->CallCleanupClassCallbacks();
        InitCleanupRegistry::CleanupAll();
    }

protected:
    virtual void RegisterClasses(ClassRegistry& registry) = 0;
    // Message handlers of the test classes, before the handler tables are built.
    virtual void RegisterMessages(MessageHandler&) {}
    virtual void AfterStartup() {}
    virtual void BeforeShutdown() {}
};

// Creates a registered object of the class by its record, awake mode 4 left to
// the caller.
template<class T>
T* NewTestObject()
{
    return static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}
