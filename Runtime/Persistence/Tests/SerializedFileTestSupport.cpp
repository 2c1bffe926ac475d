#include "Runtime/Persistence/Tests/SerializedFileTestSupport.h"

KORVA_IMPLEMENT_OBJECT_CLASS(SampleObject)

namespace
{
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new SerializedFileTestEnvironment);
}
