#pragma once

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"

namespace animation_test
{
// The engine classes with the binding cache freed before they shut down.
class AnimationTestEnvironment : public EngineClassesTestEnvironment
{
protected:
    void BeforeShutdown() override { DestroyAnimationBindingCache(); }
};
} // namespace animation_test
