// The dispatcher's rows over a scripted client, an inline scheduler and a
// test clock: blocks, headers, the retry ladder, the continuous-request
// pause, expiry, markers and the dispatch overrides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/CloudServices/Tests/CloudTestSupport.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
using namespace KorvaEngine::CloudWebService;
using namespace CloudTestSupport;

// Rows change m_Config first and then call Configure, which starts the dispatch. With the inline
// scheduler the first post is already recorded when Configure returns.
class DispatcherRows : public ::testing::Test
{
protected:
    DispatcherRows() : m_Archive(m_Temp.Path().c_str())
    {
        m_Config.firstUrl = "https://first.invalid/v1/events";
        m_Config.secondUrl = "https://second.invalid/v1/events";
        m_Dispatcher.Initialize(m_Archive, m_Buffer, sizeof(m_Buffer), &m_Scheduler);
    }

    // A session folder of count events, the given seconds old.
    EngineString ArchiveSession(int count, uint32_t ageSeconds, const char* override = "", uint16_t counter = 1)
    {
        SessionContainer container;
        container.archiveFolder = m_Archive;
        container.sessionHeader = R"({"h":1})";
        container.dispatchOverride = override;
        // The age is taken off the test clock's wall time; 10 seconds with counter 1 gives
        // 169999999000001. The counter keeps sessions of the same second apart.
        container.SetSessionId(static_cast<uint64_t>(m_Clock.wall - ageSeconds) * 100000 + counter);
        for (int i = 0; i < count; ++i)
        {
            QueuedEvent* event = QueuedEvent::Create(("{\"n\":" + std::to_string(i) + "}").c_str(), 0);
            container.AddEvent(*event);
            event->Release();
        }
        EXPECT_TRUE(container.Save());
        return container.folderName;
    }
    size_t FolderCount()
    {
        PathSet folders;
        GetFolderContentsAtPath(m_Archive.c_str(), folders, kFolderContentsFullPath);
        return folders.size();
    }
    // Answers every request with the status until none is in flight or the
    // dispatcher waits.
    void AnswerAll(uint32_t status)
    {
        while (m_Client.inFlight)
            m_Client.Complete(status);
    }

    FileSystemScope m_Scope;
    TempFolder m_Temp;
    TestCloudClock m_Clock;
    InlineScheduler m_Scheduler;
    ScriptedRestClient m_Client;
    DispatchConfig m_Config;
    // Declared after the client it points to, so the dispatcher is destroyed first.
    DataDispatcher m_Dispatcher{&m_Client};
    EngineString m_Archive;
    char m_Buffer[2048];
};

// Each success leads straight to the next post, so three events make three requests. The retry
// count starts at 1 for each block, while the continuous count climbs from 1 to 3. The session's
// folder is gone once its last event is answered.
TEST_F(DispatcherRows, DefaultsSendOneEventARequestWithItsHeaders)
{
    ArchiveSession(3, 10);
    m_Dispatcher.Configure(&m_Config);
    AnswerAll(200);
    ASSERT_EQ(m_Client.posts.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_Client.posts[i].url, "https://first.invalid/v1/events");
        EXPECT_EQ(m_Client.posts[i].body, "{\"header\":{\"h\":1},\"events\":[{\"n\":" + std::to_string(i) + "}]}");
        EXPECT_EQ(m_Client.Header(i, "event_count"), "1");
        EXPECT_EQ(m_Client.Header(i, "data_retry_count"), "1");
        EXPECT_EQ(m_Client.Header(i, "continuous_request"), std::to_string(i + 1));
        EXPECT_EQ(m_Client.Header(i, "Accept"), "*/*");
        EXPECT_EQ(m_Client.Header(i, "Content-Type"), "application/json");
        // The id differs from run to run, so only its length is checked.
        EXPECT_EQ(m_Client.Header(i, "data_block_id").size(), 32u);
    }
    EXPECT_EQ(FolderCount(), 0u);
    EXPECT_TRUE(m_Dispatcher.IsIdle());
}

// With 22 events sent one by one, 20 requests go out back to back and then a pause of 60 seconds
// begins. An update after 59 seconds sends nothing; one second more lets the next request out, and
// its continuous count starts over at 1.
TEST_F(DispatcherRows, TwentyFirstRequestWaitsTheContinuousPause)
{
    m_Config.maxEventsPerRequest = 1;
    ArchiveSession(22, 10);
    m_Dispatcher.Configure(&m_Config);
    AnswerAll(200);
    ASSERT_EQ(m_Client.posts.size(), 20u);
    EXPECT_EQ(m_Dispatcher.GetWait(), 60u);
    m_Clock.Advance(59);
    m_Dispatcher.Update();
    EXPECT_EQ(m_Client.posts.size(), 20u);
    m_Clock.Advance(1);
    m_Dispatcher.Update();
    ASSERT_EQ(m_Client.posts.size(), 21u);
    EXPECT_EQ(m_Client.Header(20, "continuous_request"), "1");
    AnswerAll(200);
    EXPECT_EQ(m_Client.posts.size(), 22u);
}

// The first failure waits the second delay, 2, and each later one moves a step up until the last
// delay, 300, repeats. Seven failures make eight posts of the same block.
TEST_F(DispatcherRows, RetryLadderAndReset)
{
    m_Config.retryDelays = {1, 2, 30, 60, 120, 300};
    ArchiveSession(1, 10);
    m_Dispatcher.Configure(&m_Config);
    std::vector<uint32_t> waits;
    for (int attempt = 0; attempt < 7; ++attempt)
    {
        // Even attempts fail with 500 and odd ones with 0, the status of a request that got no
        // answer; both climb the same ladder.
        m_Client.Complete(attempt % 2 == 0 ? 500 : 0);
        waits.push_back(m_Dispatcher.GetWait());
        // Moves the clock by exactly the wait, so the update that follows has to post again.
        m_Clock.Advance(waits.back());
        m_Dispatcher.Update();
    }
    EXPECT_EQ(waits, (std::vector<uint32_t>{2, 30, 60, 120, 300, 300, 300}));
    ASSERT_EQ(m_Client.posts.size(), 8u);
    EXPECT_EQ(m_Client.Header(7, "data_retry_count"), "8");
    // The retry sends the same events as the first attempt, and only the count in the header
    // grows.
    EXPECT_EQ(m_Client.posts[7].body, m_Client.posts[0].body);
    m_Client.Complete(500);
    m_Dispatcher.ResetRetry();
    // A reset takes the wait back to the first delay, 1, even after eight failures.
    EXPECT_EQ(m_Dispatcher.GetWait(), 1u);
    // Nothing was accepted, so the session is still on disk.
    EXPECT_EQ(FolderCount(), 1u);
}

// A 400 or 404 is final for its block. Of three events with two to a request, the first pair is
// given up and the third goes out alone; when that fails as well, the folder is removed.
TEST_F(DispatcherRows, A4xxDropsTheBlockAndSendsTheNext)
{
    m_Config.maxEventsPerRequest = 2;
    ArchiveSession(3, 10);
    m_Dispatcher.Configure(&m_Config);
    m_Client.Complete(400);
    ASSERT_EQ(m_Client.posts.size(), 2u);
    EXPECT_EQ(m_Client.Header(1, "event_count"), "1");
    EXPECT_EQ(m_Client.posts[1].body, R"({"header":{"h":1},"events":[{"n":2}]})");
    m_Client.Complete(404);
    EXPECT_EQ(FolderCount(), 0u);
}

// The session that is 31 days old is never posted. The first request of the next session reports
// it in a header with a count of 1.
TEST_F(DispatcherRows, ExpiredSessionDroppedAndCounted)
{
    ArchiveSession(2, 31 * 86400, "", 1);
    ArchiveSession(1, 10, "", 2);
    m_Dispatcher.Configure(&m_Config);
    ASSERT_EQ(m_Client.posts.size(), 1u);
    EXPECT_EQ(m_Client.Header(0, "expired_session_dropped"), "1");
    AnswerAll(200);
    EXPECT_EQ(FolderCount(), 0u);
}

TEST_F(DispatcherRows, MarkedFolderDeletedUnsent)
{
    const EngineString name = ArchiveSession(2, 10);
    // Any container with the same archive folder can mark a session by name; it need not hold that
    // session's events.
    SessionContainer marker;
    marker.archiveFolder = m_Archive;
    marker.CreateDeleteMarker(name);
    m_Dispatcher.Configure(&m_Config);
    EXPECT_TRUE(m_Client.posts.empty());
    EXPECT_EQ(FolderCount(), 0u);
}

TEST_F(DispatcherRows, DispatchOverrides)
{
    // Zero sets no limit here: both events of the first session travel in one request.
    m_Config.maxEventsPerRequest = 0;
    ArchiveSession(2, 10, "2", 1);
    // An override of 2 selects the second URL and the line form of the body.
    m_Dispatcher.Configure(&m_Config);
    ASSERT_EQ(m_Client.posts.size(), 1u);
    EXPECT_EQ(m_Client.posts[0].url, "https://second.invalid/v1/events");
    EXPECT_EQ(m_Client.posts[0].body, "{\"common\":{\"h\":1}}\n{\"n\":0}\n{\"n\":1}\n");
    EXPECT_EQ(m_Client.Header(0, "event_count"), "2");
    AnswerAll(200);

    ArchiveSession(2, 10, "3|https://own.invalid/e", 2);
    // The dispatcher went idle after the first session, so it has to be told to look for the new
    // folder.
    m_Dispatcher.ScheduleDispatchNext();
    AnswerAll(200);
    ASSERT_EQ(m_Client.posts.size(), 3u);
    EXPECT_EQ(m_Client.posts[1].url, "https://own.invalid/e");
    // An override of 3 with a URL sends each event by itself as the bare body, without the session
    // header and in spite of the missing limit.
    EXPECT_EQ(m_Client.posts[1].body, "{\"n\":0}");
    EXPECT_EQ(m_Client.posts[2].body, "{\"n\":1}");
    EXPECT_EQ(FolderCount(), 0u);
}
} // namespace
