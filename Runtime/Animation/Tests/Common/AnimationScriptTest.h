#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"

namespace animation_test
{
// The lines the fixture scripts journalled since the last call, empty ones
// left out.
inline std::vector<std::string> JournalLines()
{
    std::vector<std::string> lines;
    std::istringstream text(behaviour_testing::TakeJournal());
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The script-behaviour environment registers the classes without the engine
// modules: the animation module's page and binding cache come and go with
// the suite.
class AnimationScriptTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterAnimationModule(); }
    static void TearDownTestSuite()
    {
        RemoveAnimationModule();
        DestroyAnimationBindingCache();
    }
};
} // namespace animation_test
