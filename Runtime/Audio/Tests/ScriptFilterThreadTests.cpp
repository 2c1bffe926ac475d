// A script filter's behaviour destroyed on the main thread while the kit's
// mixer thread runs it; also under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Audio/Tests/ScriptFilterTestSupport.h"

namespace
{
using script_filter_testing::s_FilterClock;
using script_filter_testing::ScriptFilterTest;

TEST_F(ScriptFilterTest, DestroyingTheBehaviourWhileTheMixerRunsIsSafe)
{
    MonoBehaviour& behaviour = AddScript("Halver", "AudioListener");
    PlayConstant(0.25f);
    std::atomic<bool> running{true};
    FMOD::System* system = m_Manager->GetFMODSystem();
    // The kit's update from another thread keeps the mixer thread in the
    // filter while the main thread destroys it.
    std::thread mixing(
        [&]
        {
            while (running.load())
            {
                s_FilterClock = s_FilterClock.load() + 0.01;
                system->update();
            }
        });
    for (int i = 0; i < 200000 && FilterOf(behaviour) != nullptr && !FilterOf(behaviour)->IsInCallback(); ++i)
        std::this_thread::yield();
    DestroyObjectHighLevel(&behaviour.GetGameObject(), false);
    running = false;
    mixing.join();
    m_GameObjects.clear();
}

} // namespace
