// The one start-up of the lifecycle test binary.

#include <gtest/gtest.h>

#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new LifecycleEnvironment);
}
