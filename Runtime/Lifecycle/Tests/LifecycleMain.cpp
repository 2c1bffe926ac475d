// The one start-up of the lifecycle test binary.

#include <gtest/gtest.h>

#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new LifecycleEnvironment);
}
