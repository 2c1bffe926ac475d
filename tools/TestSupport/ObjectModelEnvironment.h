#pragma once

#include <gtest/gtest.h>

#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// Runs the object model's start-up in the engine's order once per test process
// and its shutdown at the end, every object still alive destroyed first. Hooks
// let a test binary add its own classes and message handlers before the
// numbering and act right after the start-up and right before the shutdown.
class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RunObjectModelStartup([this](ClassRegistry& registry) { RegisterClassList(registry); },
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
    // The engine's registration list, then the test binary's classes.
    virtual void RegisterClassList(ClassRegistry& registry)
    {
        RegisterAllClasses(registry);
        RegisterTestClasses(registry);
    }
    virtual void RegisterTestClasses(ClassRegistry&) {}
    // Message handlers of the test classes, before the handler tables are built.
    virtual void RegisterMessages(MessageHandler&) {}
    virtual void AfterStartup() {}
    virtual void BeforeShutdown() {}
};

// The same with only the classes a test binary names, after the message
// parameter pseudo-types, in place of the engine's registration list.
class ClassSetupEnvironment : public ObjectModelEnvironment
{
protected:
    void RegisterClassList(ClassRegistry& registry) final
    {
        RegisterMessageParameterPseudoTypes(registry);
        RegisterClasses(registry);
    }
    virtual void RegisterClasses(ClassRegistry& registry) = 0;
};

// Adds the environment to the test program of the calling file, one environment
// however many files ask.
template <class Environment> void InstallTestEnvironmentOnce(const char* callerFile = __builtin_FILE())
{
    static ::testing::Environment* const s_Environment = new Environment();
    RegisterTestEnvironment(s_Environment, callerFile);
}
