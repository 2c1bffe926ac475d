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

void InstallObjectModelTestEnvironment(std::source_location caller)
{
    InstallTestEnvironmentOnce<GameObjectModelEnvironment>(caller);
}
