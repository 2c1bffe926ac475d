/*
 * Runs four threads that log at the same time, while a callback logs again from inside each
 * delivery. The counts then show that no message was lost, that a text logged once is shared by
 * all threads, and that a nested message is printed but not delivered to the callbacks.
 */
#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Strings/Format.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
std::atomic<int> s_CallbackCalls{0};
// Logs from inside: only the calling thread's own re-entry flag may keep it
// from the callbacks; it is still printed.
void LogsAgain(const char*, const char*, LogType, bool)
{
    s_CallbackCalls.fetch_add(1);
    LogMessage("nested", 0, "", 1, kLogError);
}
} // namespace

TEST(LoggingThreads, EveryThreadPrintsWhileOthersPrintAndKeepsOnlyItsOwnReentryFromTheCallbacks)
{
    LogCapture capture;
    GetGlobalCallbacks().logMessage.Register(&LogsAgain);
    s_CallbackCalls = 0;
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kMessages; ++i)
                {
                    // The index tells the 800 messages apart, while the text below is the same for
                    // all threads, so 800 calls may yield one entry.
                    LogMessage(Format("thread %d message %d", t, i), 0, "", i, kLogLog);
                    LogMessageOnce(EngineString("shared once"), kLogWarning, 0);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Only after the joins, so that the callback stays registered for every message.
    GetGlobalCallbacks().logMessage.Unregister(&LogsAgain);

    const auto entries = LogCapture::Entries();
    // 4 * 200 + 1 = 801: the numbered messages and the single shared one. Nested errors would
    // raise this count if they reached the callbacks; they show up only in the console total, 2 *
    // 801 = 1602.
    EXPECT_EQ(s_CallbackCalls.load(), kThreads * kMessages + 1);
    ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kMessages + 1));
    int once = 0;
    for (const auto& entry : entries)
    {
        EXPECT_NE(entry.message, "nested");
        EXPECT_FALSE(entry.mainThread);
        once += entry.message == "shared once";
    }
    EXPECT_EQ(once, 1);
    // Each entry and the one its callback logged.
    EXPECT_EQ(LogCapture::Console().size(), 2 * entries.size());
}
