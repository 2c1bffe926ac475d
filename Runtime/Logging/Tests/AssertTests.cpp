// The assertion macros: what a failed check reports and that it stops the
// program; the main-thread check against a worker thread.

#include "Runtime/Logging/Assert.h"

#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"

namespace
{
#if KORVA_ASSERTS_ENABLED
// Echoes every log entry to standard error, where the death test looks, so that
// the report is seen to go through the engine's log before the program stops.
void EchoLogEntry(const char* message, const char*, LogType type, bool)
{
    fprintf(stderr, "[log type %d] %s\n", static_cast<int>(type), message);
}

void MainThreadOnly()
{
    KORVA_ASSERT_MAIN_THREAD();
}

TEST(AssertDeathTest, AFailedCheckLogsItsConditionFileAndLineAndStops)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const int value = 1;
    EXPECT_DEATH(
        {
            GetGlobalCallbacks().logMessage.Register(&EchoLogEntry);
            KORVA_ASSERT(value == 2);
        },
        "\\[log type 1\\] Assertion failed: value == 2\n.*Assertion failed: value == 2 \\(Filename: .*AssertTests.cpp Line: [0-9]+\\)");
    EXPECT_DEATH(
        {
            GetGlobalCallbacks().logMessage.Register(&EchoLogEntry);
            KORVA_ASSERT_MSG(value > 1, "the value must be positive");
        },
        "\\[log type 1\\] Assertion failed: the value must be positive \\(value > 1\\)");
    KORVA_ASSERT(value == 1);
    KORVA_ASSERT_MSG(value == 1, "never reported");
}

TEST(AssertDeathTest, AMainThreadOnlyCallFromAWorkerThreadStops)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    MainThreadOnly();
    EXPECT_DEATH(
        {
            GetGlobalCallbacks().logMessage.Register(&EchoLogEntry);
            std::thread worker(&MainThreadOnly);
            worker.join();
        },
        "\\[log type 0\\] Function void (\\{anonymous\\}|\\(anonymous namespace\\))::MainThreadOnly\\(\\) may only be called from main "
        "thread!\n.*"
        "Assertion failed: Function .*MainThreadOnly.* may only be called from main thread!");
}
#else
TEST(Assert, ReleaseBuildsDoNotEvaluateTheCondition)
{
    int evaluations = 0;
    KORVA_ASSERT(++evaluations == 0);
    KORVA_ASSERT_MSG(++evaluations == 0, "not evaluated");
    KORVA_ASSERT_MAIN_THREAD();
    EXPECT_EQ(evaluations, 0);
}
#endif
} // namespace
