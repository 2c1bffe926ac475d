/*
 * Follows the GI statics through one life cycle: no debug record at first, names and a record with
 * its defaults after InitCleanupRegistry::InitializeAll, and no record again after CleanupAll. The
 * calls must keep this order, because the first and last checks expect a null state.
 */
#include "Runtime/GI/Enlighten/GIModuleStatics.h"

#include <gtest/gtest.h>
#include <string>

#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
TEST(GIModuleStaticsTest, RunTimeInitialisationMakesTheNamesAndTheDebugStateAndCleanUpFreesIt)
{
    EXPECT_EQ(GetGIDebugVisualizerState(), nullptr) << "nothing before run-time initialisation";
    InitCleanupRegistry::InitializeAll();
    // The name registry may already be running in this process. The test starts it only when it is
    // absent and shuts down only what it started, so another user of the registry keeps its names.
    const bool ownRegistry = !FastPropertyName::IsRegistryInitialized();
    if (ownRegistry)
        FastPropertyName::InitializeRegistry();
    EXPECT_STREQ(FastPropertyName::GetName(GetOneOverOutputBoostProperty().index), "korva_OneOverOutputBoost");
    EXPECT_STREQ(FastPropertyName::GetName(GetMaxOutputValueProperty().index), "korva_MaxOutputValue");
    EXPECT_STREQ(FastPropertyName::GetName(GetUseLinearSpaceProperty().index), "korva_UseLinearSpace");

    GIDebugVisualizerState* state = GetGIDebugVisualizerState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(state) % 16, 0u);
    EXPECT_EQ(state->m_ShownObject, 0);
    EXPECT_EQ(state->m_TextureType, 3);
    EXPECT_EQ(state->m_SystemHash, Hash128());
    EXPECT_EQ(state->m_DebugTexture, nullptr);
    EXPECT_EQ(state->m_Cycling, 0);
    EXPECT_EQ(state->m_CyclingHeld, 0);
    EXPECT_EQ(state->m_Interval, 2.0f);
    EXPECT_EQ(state->m_NextAdvance, 0.0);

    // The holder's init keeps an existing record.
    CreateGIDebugVisualizerState(nullptr);
    EXPECT_EQ(GetGIDebugVisualizerState(), state);

    if (ownRegistry)
        FastPropertyName::CleanupRegistry();
    InitCleanupRegistry::CleanupAll();
    EXPECT_EQ(GetGIDebugVisualizerState(), nullptr);
}
} // namespace
