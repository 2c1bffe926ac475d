// The web request module: its registration with the pages it answers, the
// job queue's 16 workers made at the end of graphics initialisation and
// ended at clean-up, and the slot-10 step's walk of the pending deliveries.

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Services/WebRequest.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestModule.h"

namespace
{
// Threads of this process with the name.
int CountThreadsNamed(const std::string& name)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    closedir(tasks);
    return count;
}

// A worker names itself once it runs: counts are awaited, generously.
bool ThreadCountBecomes(const std::string& name, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CountThreadsNamed(name) != count)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WebRequestModule, RegistersItsPagesAndRemovesThem)
{
    RegisterWebRequestModule();
    EXPECT_FALSE(IsDefaultWebRequestServices());
    EXPECT_NE(GetCoroutineWebRequestService().callWhenDone, nullptr);
    EXPECT_EQ(GetCoroutineWebRequestService().completionPoller, &WWWWaitCallback);
    RemoveWebRequestModule();
    EXPECT_TRUE(IsDefaultWebRequestServices());
    EXPECT_EQ(GetCoroutineWebRequestService().callWhenDone, nullptr);
}

TEST(WebRequestModule, MakesSixteenWorkersAtTheEndOfGraphicsInitialisationAndEndsThemAtCleanup)
{
    const int before = CountThreadsNamed("Worker Thread");
    WebRequestModuleInit();
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::WebRequestCompletions], &ProcessWebRequestCompletions);
    EXPECT_EQ(GetWebRequestJobQueue(), nullptr);
    GetGlobalCallbacks().engineGraphicsInitialized.Invoke();
    ASSERT_NE(GetWebRequestJobQueue(), nullptr);
    EXPECT_TRUE(ThreadCountBecomes("Worker Thread", before + 16));
    WebRequestModuleCleanup();
    EXPECT_EQ(GetWebRequestJobQueue(), nullptr);
    EXPECT_TRUE(ThreadCountBecomes("Worker Thread", before));
    // Cleaned up, the graphics hook is gone too.
    GetGlobalCallbacks().engineGraphicsInitialized.Invoke();
    EXPECT_EQ(GetWebRequestJobQueue(), nullptr);
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::WebRequestCompletions] = nullptr;
}

TEST(WebRequestModule, TheStepKeepsWaitingEntriesAndDropsFinishedAndFailedOnes)
{
    ProcessWebRequestCompletions();
    EXPECT_EQ(GetPendingScriptDownloadCount(), 0u);
    auto* waiting = KORVA_NEW(ScriptDownloadHandler, MemLabel::WebRequest);
    auto* finished = KORVA_NEW(ScriptDownloadHandler, MemLabel::WebRequest);
    auto* failed = KORVA_NEW(ScriptDownloadHandler, MemLabel::WebRequest);
    finished->finished.store(1);
    failed->failed.store(1);
    for (ScriptDownloadHandler* handler : {waiting, finished, failed})
        QueueScriptDownloadDelivery(handler);
    ProcessWebRequestCompletions();
    EXPECT_EQ(GetPendingScriptDownloadCount(), 1u);
    // Finished is taken once: 1 becomes 0.
    EXPECT_EQ(finished->finished.load(), 0);
    waiting->finished.store(1);
    ProcessWebRequestCompletions();
    EXPECT_EQ(GetPendingScriptDownloadCount(), 0u);
    for (ScriptDownloadHandler* handler : {waiting, finished, failed})
        handler->Release();
}

TEST(WebRequestModule, ConsumingTheRingWakesAWaitingWriter)
{
    WebRingBuffer ring;
    ring.writePosition.store(8);
    ring.writerNotWaiting.store(0);
    ring.Consume(5);
    EXPECT_EQ(ring.readPosition.load(), 5u);
    // The signal the writer waits for is there: this wait returns.
    ring.writerSemaphore.WaitForSignal();
}
} // namespace
