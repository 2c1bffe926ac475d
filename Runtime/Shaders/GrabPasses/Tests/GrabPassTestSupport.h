#pragma once

// The grab-pass tests' fixture over the grab-pass world.

#include <gtest/gtest.h>

#include "Runtime/Shaders/GrabPasses/Tests/GrabPassWorld.h"

namespace grab_testing
{
class GrabPassGles : public ::testing::Test, protected GrabPassWorld
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()) << m_Gles.Shell().GetLastError(); }
    void TearDown() override { Stop(); }
};
} // namespace grab_testing
