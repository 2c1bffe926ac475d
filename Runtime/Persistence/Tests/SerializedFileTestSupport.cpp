/*
 * Implements the sample class and registers the shared test environment during static
 * initialisation.
 */
#include "Runtime/Persistence/Tests/SerializedFileTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"

KORVA_IMPLEMENT_OBJECT_CLASS(SampleObject)

namespace
{
::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new SerializedFileTestEnvironment);
}
