// The test environment of runtime test programs over one converted program:
// the real start-up before the first test, its shutdown after the last.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace tarvic::vm::testing
{
class MiniRuntimeEnvironment : public ::testing::Environment
{
public:
    explicit MiniRuntimeEnvironment(std::string managedFolder) : m_ManagedFolder(std::move(managedFolder)) {}
    void SetUp() override { StartClassModel(m_ManagedFolder); }
    void TearDown() override { StopClassModel(); }

private:
    std::string m_ManagedFolder;
};
} // namespace tarvic::vm::testing
