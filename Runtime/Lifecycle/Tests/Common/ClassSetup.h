#pragma once

#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/Tests/Common/ObjectModelEnvironment.h"

// Enters one class into the registry the way the engine's registration list
// does: base from T::Super, factory unless abstract, its callbacks when asked.
template<class T, bool WithCallbacks = false>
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

// The object model's start-up in the engine's order, with only the classes a
// test binary names, and its shutdown at the end of the process.
class ClassSetupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RunObjectModelStartup(
            [this](ClassRegistry& registry)
            {
                RegisterMessageParameterPseudoTypes(registry);
                RegisterClasses(registry);
            },
            [this](MessageHandler& messages) { RegisterMessages(messages); });
        AfterStartup();
    }

    void TearDown() override
    {
        BeforeShutdown();
        DestroyAliveObjects();
        RunObjectModelShutdown();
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
