/*
 * Wraps StartObjectModelForTests and StopObjectModelForTests in a gtest environment, and passes
 * the caller's file name on because the default argument would name this file.
 */
#include <gtest/gtest.h>

#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
class GameObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { StopObjectModelForTests(); }
};
} // namespace

void InstallObjectModelTestEnvironment(const char* callerFile)
{
    InstallTestEnvironmentOnce<GameObjectModelEnvironment>(callerFile);
}
