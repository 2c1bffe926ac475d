#pragma once

#include <gtest/gtest.h>

class ClassRegistry;

// The object model with the real engine classes, once per test binary: a test
// binary adds its own classes before the numbering and acts right after the
// start-up and right before the shutdown. At the end every object still alive is
// destroyed, game objects told first, as the engine's shutdown does.
class EngineClassesTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

protected:
    virtual void RegisterTestClasses(ClassRegistry&) {}
    virtual void AfterStartup() {}
    virtual void BeforeShutdown() {}
};
