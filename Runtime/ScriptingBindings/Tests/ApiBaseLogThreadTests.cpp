// The application's log callbacks as the engine feeds them, from the main
// thread, from worker threads (attached or attached for the call through the
// foreign-thread table) and from a thread the full table refuses, with the
// Fixtures.ApiBase handlers journalling what reaches them.

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Fixtures.ApiBase.LogHandlers.Install(onMain, onEvery, logsAgain).
void InstallLogHandlers(bool onMain, bool onEvery, bool logsAgain)
{
    ScriptingClassPtr handlers = behaviour_testing::FixtureClass("Fixtures.ApiBase", "LogHandlers");
    ASSERT_NE(nullptr, handlers);
    ScriptingInvocation install(scripting_class_get_method_from_name_flags(handlers, "Install", 3, 0));
    install.AddBoolean(onMain);
    install.AddBoolean(onEvery);
    install.AddBoolean(logsAgain);
    ScriptingExceptionPtr exception = nullptr;
    install.Invoke(&exception);
    ASSERT_EQ(nullptr, exception);
}

class ApiBaseLogThreads : public ::testing::Test
{
protected:
    void SetUp() override { behaviour_testing::TakeJournal(); }
    void TearDown() override
    {
        InstallLogHandlers(false, false, false);
        behaviour_testing::TakeJournal();
    }
};

bool ConsoleHas(const std::string& text)
{
    const std::vector<std::string> lines = LogCapture::ConsoleLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(ApiBaseLogThreads, TheMainThreadReachesBothHandlersAndWorkersOnlyTheThreadedOne)
{
    LogCapture capture;
    InstallLogHandlers(true, true, false);
    LogMessage("on main", 0, "", 1, kLogLog);
    EXPECT_EQ("main 3 on main\nthreaded 3 on main\n", behaviour_testing::TakeJournal());

    // A thread the runtime does not know attaches for the call only.
    std::thread([] { LogMessage("on a worker", 0, "", 1, kLogWarning); }).join();
    EXPECT_EQ("threaded 2 on a worker\n", behaviour_testing::TakeJournal());
    std::thread(
        []
        {
            ScopedThreadAttach attach(scripting_domain_get());
            ASSERT_TRUE(attach.IsAttached());
            LogMessage("on an attached worker", 0, "", 1, kLogLog);
            // Still attached after the call: the callback's attach nests.
            EXPECT_NE(nullptr, scripting_thread_current());
        })
        .join();
    EXPECT_EQ("threaded 3 on an attached worker\n", behaviour_testing::TakeJournal());

    // With both slots empty nothing is called.
    InstallLogHandlers(false, false, false);
    LogMessage("unheard", 0, "", 1, kLogLog);
    EXPECT_EQ("", behaviour_testing::TakeJournal());
    EXPECT_TRUE(ConsoleHas("unheard"));
}

TEST_F(ApiBaseLogThreads, AHandlerThatLogsIsCalledOnceAndItsEntryIsPrinted)
{
    InstallLogHandlers(false, true, true);
    for (bool onMain : {true, false})
    {
        LogCapture capture;
        if (onMain)
            LogMessage("outer", 0, "", 1, kLogLog);
        else
            std::thread([] { LogMessage("outer", 0, "", 1, kLogLog); }).join();
        EXPECT_EQ("again 3 outer\n", behaviour_testing::TakeJournal()) << onMain;
        EXPECT_TRUE(ConsoleHas("inner")) << onMain;
        EXPECT_TRUE(ConsoleHas("outer")) << onMain;
        EXPECT_EQ(std::vector<std::string>{"outer"}, LogCapture::Messages()) << onMain;
    }
}

TEST_F(ApiBaseLogThreads, AFifthForeignThreadSkipsTheHandlersButIsPrinted)
{
    LogCapture capture;
    InstallLogHandlers(true, true, false);
    std::latch holding(kMaxAttachedScriptingThreads);
    std::latch release(1);
    std::vector<std::thread> holders;
    for (int i = 0; i < kMaxAttachedScriptingThreads; ++i)
        holders.emplace_back(
            [&]
            {
                ScopedThreadAttach attach(scripting_domain_get());
                EXPECT_TRUE(attach.IsAttached());
                holding.count_down();
                release.wait();
            });
    holding.wait();
    std::thread([] { LogMessage("from the fifth", 0, "", 1, kLogLog); }).join();
    EXPECT_EQ("", behaviour_testing::TakeJournal());
    EXPECT_TRUE(ConsoleHas("from the fifth"));
    release.count_down();
    for (std::thread& holder : holders)
        holder.join();

    // With an entry free again the next foreign thread is heard.
    std::thread([] { LogMessage("from a later one", 0, "", 1, kLogLog); }).join();
    EXPECT_EQ("threaded 3 from a later one\n", behaviour_testing::TakeJournal());
}
} // namespace
