#pragma once

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Player/ModuleCallbacks.h"

namespace animation_test
{
// The engine classes with the binding cache freed before they shut down.
class AnimationTestEnvironment : public EngineClassesTestEnvironment
{
protected:
    void BeforeShutdown() override { DestroyAnimationBindingCache(); }
};

// The same with the engine modules started as the engine starts them, for
// tests that need a module's world (the 2D physics world).
class AnimationWorldTestEnvironment : public AnimationTestEnvironment
{
protected:
    void AfterStartup() override { GetModuleCallbacks().initialize.Invoke(); }
    void BeforeShutdown() override
    {
        GetModuleCallbacks().cleanup.Invoke();
        AnimationTestEnvironment::BeforeShutdown();
    }
};
} // namespace animation_test
