// The manager's source lists while a source is unlisted on another thread (a
// source destroyed away from the main thread) and the main thread walks them.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"

// A worker keeps unlisting the second half of eight sources while this thread lists all eight
// again and walks the list in FixedUpdate, 20000 times over.
TEST_F(AudioManagerTest, UnlistingOnAnotherThreadWhileTheMainThreadWalksKeepsTheListWhole)
{
    Start();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i)
    {
        GameObject& holder = *CreateGameObjectWithComponents("Piece", "Transform", "AudioSource", nullptr);
        sources.push_back(static_cast<AudioSource*>(holder.GetComponentAtIndex(1)));
    }
    std::atomic<bool> done{false};
    std::thread unlister(
        [&]
        {
            // The acquire load pairs with the release store below. The sources vector needs no
            // lock, as both threads only read it while the worker runs.
            while (!done.load(std::memory_order_acquire))
                for (size_t i = sources.size() / 2; i < sources.size(); ++i)
                    Manager().RemoveSource(sources[i]);
        });
    for (int round = 0; round < 20000; ++round)
    {
        for (AudioSource* source : sources)
            Manager().AddPlayingSource(source);
        Manager().FixedUpdate();
    }
    done.store(true, std::memory_order_release);
    unlister.join();

    // With the worker joined, one more pass lists whatever it removed last. The exact comparison
    // then fails on a lost, repeated or misplaced entry, so listing a source twice must not
    // duplicate it.
    for (AudioSource* source : sources)
        Manager().AddPlayingSource(source);
    dynamic_array<AudioSource*> listed(MemLabel::TempAlloc);
    Manager().CopyListedSources(listed);
    EXPECT_EQ(std::vector<AudioSource*>(listed.begin(), listed.end()), sources);
    Manager().FixedUpdate();
    for (AudioSource* source : sources)
        DestroyObjectHighLevel(&source->GetGameObject(), false);
    // The array still holds eight entries here, so the empty result also shows that the copy
    // replaces old content.
    Manager().CopyListedSources(listed);
    EXPECT_TRUE(listed.empty());
}
