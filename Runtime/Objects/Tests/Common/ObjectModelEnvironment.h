#pragma once

#include <gtest/gtest.h>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// Runs the object model's start-up in the engine's order once per test process
// and its shutdown at the end. Hooks let a test binary add its own classes before
// the numbering and act right after the start-up.
class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitCleanupRegistry::InitializeAll();
        ClassRegistry& registry = *GetClassRegistry();
        RegisterAllClasses(registry);
        RegisterTestClasses(registry);
        registry.AssignRuntimeTypeIndices();
        GetMessageHandler().InitializeMessageIdentifiers(registry, Object::GetClassRecordStatic());
        registry.CallInitializeClassCallbacks();
        registry.CallPostInitializeClassCallbacks();
        GetMessageHandler().Initialize();
        AfterStartup();
    }

    void TearDown() override
    {
        BeforeShutdown();
        // As the engine's shutdown does: every object still alive is destroyed.
        dynamic_array<Object*> alive(MemLabel::BaseObject);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
        GetMessageHandler().Cleanup();
        GetClassRegistry()->CallCleanupClassCallbacks();
        InitCleanupRegistry::CleanupAll();
    }

protected:
    virtual void RegisterTestClasses(ClassRegistry&) {}
    virtual void AfterStartup() {}
    virtual void BeforeShutdown() {}
};
