// The audio module: its registration, its three frame hooks, the page it
// installs for the engine's lifetime and what it forwards to the manager.

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
// Fixture that layers the module over the manager fixture. SetUp needs the manager first, then
// registration, then the initialize callback; the way down runs in the opposite order, with the
// module gone before the manager is torn down.
class AudioModuleTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        RegisterAudioModule();
        GetModuleCallbacks().initialize.Invoke();
    }
    void TearDown() override
    {
        CleanUp();
        AudioManagerTest::TearDown();
    }
    void CleanUp()
    {
        // A test may call CleanUp itself to look at the state afterwards. The flag turns the
        // second call, from TearDown, into a no-op, so the cleanup callback and RemoveAudioModule
        // run once per test.
        if (m_CleanedUp)
            return;
        GetModuleCallbacks().cleanup.Invoke();
        RemoveAudioModule();
        m_CleanedUp = true;
    }
    static void RunHooks()
    {
        // Steps are looked up at each call and an empty slot is skipped, so this can be called
        // whether or not the hooks are installed. The order is fixed update, update, late update.
        for (int32_t slot : {PlayerLoopSlot::AudioFixedUpdate, PlayerLoopSlot::AudioUpdate, PlayerLoopSlot::AudioLateUpdate})
            if (PlayerLoopStep step = GetPlayerLoopCallbacks().steps[slot])
                step();
    }

    bool m_CleanedUp = false;
};
} // namespace

TEST_F(AudioModuleTest, WithAudioDisabledEveryHookRunsAndTheManagerReturnsAtOnce)
{
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    EXPECT_EQ(loop.steps[PlayerLoopSlot::AudioFixedUpdate], &AudioFixedUpdateHook);
    EXPECT_EQ(loop.steps[PlayerLoopSlot::AudioUpdate], &AudioUpdateHook);
    EXPECT_EQ(loop.steps[PlayerLoopSlot::AudioLateUpdate], &AudioRenderPhaseHook);
    ASSERT_FALSE(IsDefaultIAudio());
    EXPECT_TRUE(GetIAudio().HasAudioModule());

    const uint64_t before = GetFMODAllocationCount();
    // Disabling has to come before AwakeAudioManager, because the checks below expect that no FMOD
    // system was created and no allocation made since the count was taken.
    Manager().SetDisableAudio(true);
    GetIAudio().AwakeAudioManager(kDidLoadFromDisk);
    m_Seconds += 0.1;
    RunHooks();
    GetIAudio().SetPauseAll(true);
    EXPECT_TRUE(GetIAudio().IsAudioDisabled());
    EXPECT_EQ(GetIAudio().GetNumOutputDrivers(), 0);
    EXPECT_FALSE(GetIAudio().SetOutputDevice(nullptr));
    EXPECT_EQ(Manager().GetFMODSystem(), nullptr);
    EXPECT_EQ(GetFMODAllocationCount(), before);
    EXPECT_EQ(GetAudioPlaybackObjectCount(), 0u);
}

TEST_F(AudioModuleTest, APausedPlayerKeepsTheUpdateHook)
{
    GetIAudio().AwakeAudioManager(kDidLoadFromDisk);
    ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    EXPECT_EQ(GetIAudio().GetNumOutputDrivers(), 1);
    GetIAudio().SetPauseAll(true);
    m_Seconds += 0.1;
    RunHooks();
    // The clock moved by 0.1 s, which at 48000 Hz is 4800 ticks. A paused player that dropped the
    // update hook would leave the DSP clock at 0.
    EXPECT_EQ(Manager().GetDSPClock(), 4800u) << "the kit still updates";
    EXPECT_TRUE(Manager().IsPausedFor(true));
    GetIAudio().SetPauseAll(false);
    // The clock's whole advance happened under the pause, so all 4800 ticks count as paused time.
    EXPECT_EQ(Manager().GetPausedDSPTicks(), 4800u);
}

TEST_F(AudioModuleTest, AfterCleanUpThePageIsTheDefaultAndNoHookRuns)
{
    CleanUp();
    EXPECT_TRUE(IsDefaultIAudio());
    EXPECT_FALSE(GetIAudio().HasAudioModule());
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    EXPECT_EQ(loop.steps[PlayerLoopSlot::AudioFixedUpdate], nullptr);
    EXPECT_EQ(loop.steps[PlayerLoopSlot::AudioUpdate], nullptr);
    EXPECT_EQ(loop.steps[PlayerLoopSlot::AudioLateUpdate], nullptr);
}
