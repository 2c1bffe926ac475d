/*
 * Registers a single googletest environment, however many test files ask for it, which starts the
 * object model before the first test and stops it after the last.
 */
#include <gtest/gtest.h>

#include "Runtime/GameObject/Tests/Common/ObjectModelTestEnvironment.h"

namespace
{
class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { StopObjectModelForTests(); }
};
} // namespace

void InstallObjectModelTestEnvironment()
{
    static bool s_Installed = false;
    if (!s_Installed)
    {
        s_Installed = true;
        ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment());
    }
}
