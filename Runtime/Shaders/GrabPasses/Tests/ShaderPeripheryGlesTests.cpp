// A grab pass feeding an inverting pass on the OpenGL ES device over Mesa
// (level 2, 64 x 64): the frames of ShaderPeripheryFrames.h.
#include <gtest/gtest.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassTestSupport.h"
#include "Runtime/Shaders/GrabPasses/Tests/ShaderPeripheryFrames.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
const ::testing::Environment* const s_PeripheryEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

class ShaderPeripheryGles : public grab_testing::GrabPassGles
{
};

TEST_F(ShaderPeripheryGles, ANamedGrabFeedsAnInvertingPass)
{
    grab_testing::DrawNamedGrabFeedingAnInvertingPass(*this);
}

TEST_F(ShaderPeripheryGles, CopiesPerLoopAndPerDirectGrab)
{
    grab_testing::DrawCopiesPerLoopAndPerDirectGrab(*this);
}
} // namespace
