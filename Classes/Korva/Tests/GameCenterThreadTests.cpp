// The Game Center bridge across threads, on the EngineScripts program's
// managed GameCenterPlatform: threads queue entries while the main thread
// delivers them one per frame, and the local kit's worker runs completions
// whose calls at once attach it to the runtime. A concurrency test: it is
// also built and run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Korva/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kQueueThreads = 4;
constexpr int kQueuedPerThread = 50;

std::atomic<int> s_Calls{0};
std::atomic<int> s_OffMainThread{0};

void Count(const char*, const ScriptingArguments&, void*)
{
    ++s_Calls;
    if (!Thread::CurrentThreadIsMainThread())
        ++s_OffMainThread;
}

TEST(GameCenterThreads, EntriesQueuedFromThreadsAreAllDeliveredOnePerFrame)
{
    ResetGameCenterState();
    s_Calls = 0;
    SetGameCenterCallbackObserver(&Count, nullptr);
    std::vector<std::thread> threads;
    std::atomic<bool> started{false};
    for (int t = 0; t < kQueueThreads; ++t)
    {
        threads.emplace_back(
            [&started]
            {
                while (!started)
                    std::this_thread::yield();
                for (int i = 0; i < kQueuedPerThread; ++i)
                    QueueGameCenterCallback("ClearUsers", i);
            });
    }
    started = true;
    int frames = 0;
    while (s_Calls < kQueueThreads * kQueuedPerThread && frames < 100000)
    {
        const int before = s_Calls;
        DeliverGameCenterCallback();
        EXPECT_LE(s_Calls - before, 1) << "one entry per frame";
        ++frames;
    }
    for (std::thread& thread : threads)
        thread.join();
    while (GetQueuedGameCenterCallbackCount() > 0)
        DeliverGameCenterCallback();
    EXPECT_EQ(s_Calls, kQueueThreads * kQueuedPerThread);
    SetGameCenterCallbackObserver(nullptr, nullptr);
}

TEST(GameCenterThreads, TheKitsWorkerCallsAtOnceAttachedAndQueuesForTheMainThread)
{
    ResetGameCenterState();
    GameKit::Store store;
    ASSERT_TRUE(GameKit::MakePresetStore("signed-in", store));
    store.localPlayer.friendIDs = {"G:2", "G:3"};
    GameKit::OpenLocalKitInMemory(store);
    s_Calls = 0;
    s_OffMainThread = 0;
    SetGameCenterCallbackObserver(&Count, nullptr);
    GameCenterAuthenticate();
    for (int frame = 0; frame < 5; ++frame)
        DeliverGameCenterCallback();
    ASSERT_TRUE(GameCenterAuthenticated());
    s_Calls = 0;
    GameCenterLoadFriends(nullptr);
    GameCenterLoadUsers(std::optional<std::vector<std::string>>(std::vector<std::string>{"G:2", "G:3", "T:1"}), nullptr);
    GameCenterReportScore(7, "best_level", nullptr);
    GameCenterLoadScores("best_level", nullptr);
    for (int frame = 0; frame < 10; ++frame)
        DeliverGameCenterCallback();
    // Friends: clear, 2 sets, 2 images, trigger; users: clear, 3 sets, 3
    // images, trigger; the score's answer; the top score's load.
    EXPECT_EQ(s_Calls, 6 + 8 + 1 + 1);
    EXPECT_GE(s_OffMainThread, 12) << "the clears, sets and images come from the kit's worker";
    SetGameCenterCallbackObserver(nullptr, nullptr);
    GameKit::CloseLocalKit();
    ResetGameCenterState();
}
} // namespace
