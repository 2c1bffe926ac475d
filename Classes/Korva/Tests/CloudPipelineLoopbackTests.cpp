// The cloud pipeline end to end: a handler made by the manager queues events
// into the archive below a temporary persistent data folder, and the
// dispatcher posts them through WWW to the loopback server, across retries,
// faults and a restart, on a clock the test moves. A concurrency test: the
// worker's jobs, these main-thread polls and the web queue's callbacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Analytics/RemoteConfig.h"
#include "Runtime/Analytics/Tests/RemoteConfigDocuments.h"
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"
#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/Tests/CloudManagerTestSupport.h"
#include "Runtime/CloudServices/Tests/CloudTestSupport.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Services/WebTransport.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/LoopbackServer/LoopbackRecorder.h"
#include "tools/TestSupport/LoopbackHttpServer.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using namespace KorvaEngine::CloudWebService;
using namespace CloudTestSupport;
using Clock = std::chrono::steady_clock;

// Runs the analytics event pipeline against an HTTP server on this machine and checks what reaches
// disk, network and listener. The fixture brings up a temporary folder, a mounted file handler, a
// scripted server and a cloud manager. StartHandler(), or a test itself, then opens a session and
// hands the dispatcher its URL and retry delays. Events go through QueueEvents() into the open
// session, and a timeout or Flush() moves them into archive folders, from which the dispatcher
// posts. Nothing advances unless Pump() runs manager frames, and timers move when a test advances
// m_Clock. Tests therefore wait for an observed state first and step the clock afterwards.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CloudObjectModelEnvironment);

// This text is handed to StartSession() and pasted unchanged into JsonBody(), so the archived
// header and the posted one are compared byte for byte.
constexpr const char* kSessionHeader = R"({"appid":"loopback","platform":"Linux"})";

class LoopbackTestEvent final : public CloudServiceEvent
{
public:
    // The timestamp is fixed by the index, so index 3 gives 1700000000003. Two events built from
    // the same index then serialize to the same text, which the exact body comparisons depend on.
    LoopbackTestEvent(int32_t index) : CloudServiceEvent("loopbackEvent", 0), m_Index(index) { SetTimestamp(1700000000000 + index); }
    void Transfer(JsonWriteTransfer& transfer) override
    {
        // The base class writes its fields first and the index follows them. The index makes the
        // texts of two events differ, so a search for one event cannot match another.
        CloudServiceEvent::Transfer(transfer);
        transfer.TransferSInt32(m_Index, "index");
    }

private:
    int32_t m_Index;
};

// Builds a fresh event at each call instead of keeping the text. The same function makes what is
// queued and what is expected in files and bodies, so both sides change together when the
// serialization does.
std::string EventText(int32_t index)
{
    LoopbackTestEvent event(index);
    EngineString json;
    event.ToJson(json, 1, "test");
    return json.c_str();
}

// It lives outside the fixture because the folder queries set in the constructor are lambdas
// without captures, and those can reach static storage but no member.
EngineString s_PersistentFolder;

// The server's answers in order; the last repeats.
struct ScriptedAnswers
{
    std::mutex mutex;
    std::vector<LoopbackResponse> answers;
    size_t next = 0;

    // Runs inside the server's route handler while the test may be replacing the script, hence the
    // lock. The answer is returned as a copy, so it stays valid after the list is replaced.
    LoopbackResponse Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The index is clamped to the last answer: with {500, 200} the calls get 500, 200, 200 and
        // so on. The list must hold at least one answer before a request comes, because at()
        // throws on an empty one.
        const LoopbackResponse answer = answers.at(std::min(next, answers.size() - 1));
        ++next;
        return answer;
    }
};

LoopbackResponse Status(int status)
{
    LoopbackResponse response;
    response.status = status;
    return response;
}

class CloudPipelineLoopback : public ::testing::Test
{
protected:
    CloudPipelineLoopback() : m_Handler(m_Temp.Path() + "/")
    {
        // The quote in the folder name makes the path need escaping in JSON. The delete_failed
        // report is later checked for exactly that escaped form.
        s_PersistentFolder = (m_Temp.Path() + "/docs\"q").c_str();
        SetApplicationFolderQueries([] { return s_PersistentFolder; }, [] { return s_PersistentFolder; });
        GetFileSystem()->Mount(&m_Handler);
        SetWebTransportServices(&GetKorvaWebTransport());
        StartServer();
    }
    // Tears down from the users to what they use: the handler before the manager, and both before
    // the transport and the file system they work through. After a failed ASSERT the handler is
    // still held here, and after StopHandler() the pointer is null.
    ~CloudPipelineLoopback() override
    {
        if (m_Service != nullptr)
            m_Service->Release();
        m_Server.reset();
        m_Manager.Destroy();
        SetWebTransportServices(nullptr);
        GetFileSystem()->Unmount(&m_Handler);
        SetApplicationFolderQueries(nullptr, nullptr);
    }

    // A new server starts with no recorded requests, so counts taken after a restart cover the new
    // server alone. Call it before StartHandler(), which reads the server's URL when it configures
    // the dispatcher.
    void StartServer()
    {
        m_Server = std::make_unique<LoopbackHttpServer>();
        m_Server->Route("/v1/events", [this](const LoopbackRequest&) { return m_Answers.Take(); });
    }

    // The handler as the connect client would start it.
    void StartHandler(int32_t maxEventsPerRequest = 30, std::vector<uint32_t> retryDelays = {1, 1})
    {
        m_Service = m_Manager->GetCloudServiceHandler(kCloudServiceAnalytics);
        ASSERT_NE(m_Service, nullptr);
        ASSERT_TRUE(m_Service->Initialize("service-id", 0));
        // Kept apart from the handler so that Folders() can still look at the archive after
        // StopHandler() has cleared m_Service.
        m_ArchiveFolder = m_Service->GetArchiveFolder();
        // The 100 is the number of events a container may hold and the 1 its timeout in seconds.
        // That timeout is what ElapseContainerTimeout() steps over.
        ASSERT_TRUE(m_Service->StartSession(kSessionHeader, 100, 1));
        DispatchConfig config;
        config.firstUrl = m_Server != nullptr ? m_Server->URL("/v1/events").c_str() : "http://127.0.0.1:9/v1/events";
        config.maxEventsPerRequest = static_cast<uint32_t>(maxEventsPerRequest);
        config.retryDelays = std::move(retryDelays);
        m_Service->ConfigureDispatcher(config, {});
    }
    void StopHandler()
    {
        m_Service->Release();
        // Clearing the pointer keeps the fixture's destructor from releasing the same reference a
        // second time.
        m_Service = nullptr;
    }

    // Returns once the queue has no pending jobs, so a caller may move the clock or look at the
    // disk knowing that the events were processed. The calling test must have started the handler.
    void QueueEvents(int32_t first, int32_t count, uint32_t flags = 0)
    {
        for (int32_t i = first; i < first + count; ++i)
        {
            QueuedEvent* event = QueuedEvent::Create(EventText(i).c_str(), flags);
            ASSERT_TRUE(m_Service->QueueEvent(*event));
            // Gives up the test's own reference. The handler goes on using the event, so
            // QueueEvent() must have come first.
            event->Release();
        }
        ASSERT_TRUE(Pump([&] { return m_Service->GetQueue().GetPendingJobs() == 0; }));
    }

    // Frames until the condition holds; no frame may block.
    bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        // The limit is real time and independent of m_Clock: waiting here fires no session timeout
        // and no retry by itself.
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline)
        {
            // Just the manager's update is timed, not the condition, which may read folders or
            // take the server's lock. The 500 ms limit lies below the 800 ms that Slow() holds its
            // answer, so a frame that waited for that answer would be reported.
            const auto before = Clock::now();
            m_Manager->Update();
            EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500)) << "a frame blocked";
            if (condition())
                return true;
            // The pause leaves the worker and the web threads time to run between two frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Archives the open session by its timer: one frame starts it, the clock
    // passes the timeout, the next frame fires it.
    void ElapseContainerTimeout()
    {
        m_Manager->Update();
        // One step covers the session timeout of 1 that StartHandler() sets. A test with a longer
        // timeout would need a larger step.
        m_Clock.Advance(1);
        m_Manager->Update();
    }

    // Reads the archive from disk at each call, so a condition built on it sees what a restart
    // would find. Callers that expect several folders use their number or sort what came out of
    // them, not the order of the names.
    std::vector<std::string> Folders() const
    {
        PathSet folders;
        GetFolderContentsAtPath(m_ArchiveFolder.c_str(), folders, kFolderContentsFullPath);
        std::vector<std::string> names;
        for (const EngineString& path : folders)
            names.emplace_back(GetLastPathNameComponent(path).c_str());
        return names;
    }
    // Needs a running server. While the first test has its server down, it waits on Folders() and
    // the dispatcher's wait instead.
    size_t RequestCount() const { return m_Server->GetRequests().size(); }
    // Builds the body that a request for consecutive events must have: JsonBody(5, 3) holds events
    // 5, 6 and 7 after the header, with commas between them and none at the end.
    static std::string JsonBody(int32_t first, int32_t count)
    {
        std::string body = std::string("{\"header\":") + kSessionHeader + ",\"events\":[";
        for (int32_t i = first; i < first + count; ++i)
            body += (i != first ? "," : "") + EventText(i);
        return body + "]}";
    }
    // Every request's events, as the indexes the bodies hold.
    std::vector<std::string> BodiesReceived() const
    {
        // The whole body texts are returned in the order the server lists its requests, ready to
        // be compared with JsonBody().
        std::vector<std::string> bodies;
        for (const LoopbackRequest& request : m_Server->GetRequests())
            bodies.push_back(request.body);
        return bodies;
    }

    FileSystemScope m_Scope;
    // Must be declared before m_Handler, whose constructor argument is this folder's path, since
    // members are initialized in the order of their declaration.
    TempFolder m_Temp;
    PrefixLocalHandler m_Handler;
    TestCloudClock m_Clock;
    CloudTestSupport::ScopedCloudManager m_Manager;
    ScriptedAnswers m_Answers;
    std::unique_ptr<LoopbackHttpServer> m_Server;
    // Holds one reference that StopHandler() or the destructor releases, and is null while no
    // handler is started.
    CloudServiceHandler* m_Service = nullptr;
    EngineString m_ArchiveFolder;
};

// Follows one session through a failed and a repeated post, then leaves two sessions on disk with
// no server, releases the handler and checks that a new one sends them unchanged.
TEST_F(CloudPipelineLoopback, EventsReachTheServerThroughARetryAndARestart)
{
    m_Answers.answers = {Status(500), Status(200)};
    StartHandler();
    QueueEvents(0, 5);
    // Before the timeout the events belong to the open session, so the archive must still have no
    // folder.
    EXPECT_TRUE(Folders().empty());
    ElapseContainerTimeout();
    // The count rises as soon as the server sees the post, before the client has handled the
    // answer. The non-zero wait shows that the 500 was processed and a retry is scheduled, so the
    // clock may be moved.
    ASSERT_TRUE(Pump([&] { return RequestCount() == 1 && m_Service->GetDispatcher().GetWait() != 0; }));

    // Archived after the timeout, with the five lines and the header.
    const std::vector<std::string> folders = Folders();
    ASSERT_EQ(folders.size(), 1u);
    const std::string& name = folders[0];
    // The part from the dot to the end has 9 characters: the dot and eight lower-case hexadecimal
    // digits, which the next check verifies.
    ASSERT_EQ(name.size() - name.find('.'), 9u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", name.find('.') + 1), std::string::npos);
    const EngineString folder = AppendPathName(m_Service->GetArchiveFolder(), name.c_str());
    EngineString e, s;
    // The file "e" holds one event per line, the last one ended by a newline as well, and "s"
    // holds the session header alone.
    ASSERT_TRUE(ReadStringFromFile(&e, AppendPathName(folder, "e").c_str()));
    ASSERT_TRUE(ReadStringFromFile(&s, AppendPathName(folder, "s").c_str()));
    std::string lines;
    for (int i = 0; i < 5; ++i)
        lines += EventText(i) + "\n";
    EXPECT_EQ(std::string(e.c_str()), lines);
    EXPECT_EQ(std::string(s.c_str()), kSessionHeader);

    // The retry after the list's delay, then the folder goes.
    m_Clock.Advance(1);
    ASSERT_TRUE(Pump([&] { return Folders().empty(); }));
    const std::vector<LoopbackRequest> requests = m_Server->GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const LoopbackRequest& request = requests[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/events");
        // The header counts tries from 1, so the first post carries 1 and the retry carries 2.
        EXPECT_EQ(request.Header("data_retry_count"), std::to_string(i + 1));
        EXPECT_EQ(request.Header("event_count"), "5");
        EXPECT_EQ(request.Header("continuous_request"), "1");
        EXPECT_EQ(request.Header("expired_session_dropped"), "0");
        EXPECT_EQ(request.Header("Accept"), "*/*");
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        EXPECT_EQ(request.body, JsonBody(0, 5));
        Hash128 hash;
        // The block id is the hash of the exact body bytes. Both tries send the same body, so they
        // carry the same id.
        SpookyHash::Hash128(request.body.data(), request.body.size(), &hash.u64[0], &hash.u64[1]);
        EXPECT_EQ(request.Header("data_block_id"), Hash128ToString(hash).c_str());
    }

    // Two sessions with the server gone stay on disk across a shutdown.
    m_Server.reset();
    QueueEvents(5, 3);
    // Flush archives the session without moving the clock, so the timers stay where they are while
    // the folders pile up.
    m_Service->Flush();
    // The non-zero wait shows that a post was tried and failed. The folder must survive that
    // failure.
    ASSERT_TRUE(Pump([&] { return Folders().size() == 1 && m_Service->GetDispatcher().GetWait() != 0; }));
    QueueEvents(8, 2);
    m_Service->Flush();
    ASSERT_TRUE(Pump([&] { return Folders().size() == 2; }));
    StopHandler();
    // Releasing the handler must also take it off the manager's update list, or later frames would
    // still call it.
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 0u);
    EXPECT_EQ(Folders().size(), 2u);

    // No server runs at this point, so the list is replaced without the lock. The counter is
    // already at 2, and the clamp in Take() still picks the single answer.
    m_Answers.answers = {Status(200)};
    StartServer();
    StartHandler();
    ASSERT_TRUE(Pump([&] { return Folders().empty() && RequestCount() == 2; }));
    std::vector<std::string> bodies = BodiesReceived();
    // The test does not depend on which of the two leftover sessions is sent first, so both lists
    // are sorted before they are compared.
    std::sort(bodies.begin(), bodies.end());
    std::vector<std::string> expected = {JsonBody(5, 3), JsonBody(8, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodies, expected);
}

struct FaultRow
{
    const char* name;
    std::vector<LoopbackResponse> answers;
    // Sets how the five events are split: 30 puts them into one request, 2 makes three requests of
    // 2, 2 and 1.
    int32_t maxEventsPerRequest;
    size_t requests; // requests the server sees
    bool keptOnDisk; // the session is still in the archive at the end
};

LoopbackResponse Slow()
{
    // The delay has to stay above the frame limit in Pump(), or a frame blocked by the answer
    // would go unnoticed.
    LoopbackResponse slow = Status(200);
    slow.holdMilliseconds = 800;
    return slow;
}
LoopbackResponse Dropped()
{
    LoopbackResponse dropped = Status(200);
    dropped.body = std::string(1000, 'x');
    // The length is given by hand so that it can disagree with the body: 100000 bytes are
    // announced and 1000 sent, so the client sees the answer end early although its status is 200.
    dropped.withLength = false;
    dropped.headers = {{"Content-Length", "100000"}};
    return dropped;
}
LoopbackResponse Huge()
{
    LoopbackResponse big = Status(200);
    // Sends 17 MiB in pieces of 1 MiB while announcing 300 MiB. The row expects a second request,
    // so this answer must count as a failure despite its status 200.
    big.body = std::string(17u << 20, 'x');
    big.writeSize = 1 << 20;
    big.withLength = false;
    big.headers = {{"Content-Length", std::to_string(300ull << 20)}};
    return big;
}

// Each row is a full life of a handler on the same server. With the delays {1, 1} a block gets
// three tries, which gives the 500 row its 3 requests and leaves its session on disk. In the 400
// row the first block is not sent again, so the blocks of 2, 2 and 1 also make 3 requests.
TEST_F(CloudPipelineLoopback, FaultRows)
{
    const FaultRow rows[] = {
        {"slow server", {Slow()}, 30, 1, false},
        {"dropped mid-answer", {Dropped(), Status(200)}, 30, 2, false},
        {"500 on every try", {Status(500)}, 30, 3, true},
        {"400 drops the block", {Status(400), Status(200)}, 2, 3, false},
        {"300 MiB answer", {Huge(), Status(200)}, 30, 2, false},
    };
    for (const FaultRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        {
            // The server keeps running between rows, so the script and its position are changed
            // under the lock that Take() uses.
            std::lock_guard<std::mutex> lock(m_Answers.mutex);
            m_Answers.answers = row.answers;
            m_Answers.next = 0;
        }
        m_Server->ClearRequests();
        StartHandler(row.maxEventsPerRequest, {1, 1});
        QueueEvents(0, 5);
        ElapseContainerTimeout();
        for (size_t sent = 1; sent <= row.requests; ++sent)
        {
            // The comparison is >= because further blocks can follow without a clock step, so
            // several requests may have arrived by the time the count is looked at.
            ASSERT_TRUE(Pump(
                [&]
                { return RequestCount() >= sent && (m_Service->GetDispatcher().GetWait() != 0 || m_Service->GetDispatcher().IsIdle()); }))
                << "requests " << RequestCount() << " wait " << m_Service->GetDispatcher().GetWait() << " idle "
                << m_Service->GetDispatcher().IsIdle();
            // The clock stays put after the last expected request, so a further one found below
            // was not brought on by a step made here.
            if (sent < row.requests)
                m_Clock.Advance(1);
        }
        ASSERT_TRUE(Pump([&] { return Folders().empty() != row.keptOnDisk; }));
        // A short real pause and one more frame give a surplus request the chance to show up
        // before the count is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_Manager->Update();
        EXPECT_EQ(RequestCount(), row.requests);
        EXPECT_EQ(m_Server->GetPeakConcurrent(), 1);
        // Each event exactly once in the accepted bodies, or still on disk.
        std::string delivered;
        // The bodies are joined whatever answer their request got, so the two events of the block
        // refused with 400 are found too.
        const std::vector<LoopbackRequest> requests = m_Server->GetRequests();
        for (const LoopbackRequest& request : requests)
            delivered += request.body;
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(delivered.find(EventText(i)), std::string::npos) << i;
        // The handler is released before the folder is deleted below, so no running handler loses
        // its archive.
        StopHandler();
        // Clean slate for the next row.
        DeleteFileOrDirectory(AppendPathName(s_PersistentFolder, "Korva").c_str());
    }
}

TEST_F(CloudPipelineLoopback, UndeletableFolderIsMarkedReportedAndDeletedLater)
{
    m_Answers.answers = {Status(200)};
    StartHandler();
    // Deletions below the archive fail while it is "read-only" (the tests
    // run as root, for whom a read-only folder is still writable).
    m_Handler.m_UndeletablePrefix = std::string(m_Service->GetArchiveFolder().c_str()) + "/";
    // Set before any event is queued, so that the first deletion after the accepted post already
    // fails.
    m_Handler.m_FailDeletes = 1000;
    QueueEvents(0, 2);
    ElapseContainerTimeout();
    // The second request is the report about the failed deletion, sent to the same route as the
    // session.
    ASSERT_TRUE(Pump([&] { return RequestCount() == 2 && m_Service->GetDispatcher().IsIdle(); }));
    const std::vector<std::string> folders = Folders();
    ASSERT_EQ(folders.size(), 1u);
    const EngineString folder = AppendPathName(m_Service->GetArchiveFolder(), folders[0].c_str());
    // The marker "d" stays in the folder. It lets a later scan tell a session that was already
    // sent from one still to be sent.
    EXPECT_TRUE(IsFileCreated(AppendPathName(folder, "d").c_str()));
    const LoopbackRequest report = m_Server->GetRequests()[1];
    EXPECT_NE(report.body.find("\"name\":\"delete_failed\""), std::string::npos) << report.body;
    EXPECT_NE(report.body.find("docs\\\"q/Korva/service-id/Analytics/ArchivedEvents\""), std::string::npos) << report.body;
    EXPECT_NE(report.body.find("\"folder\":\"" + folders[0] + "\""), std::string::npos) << report.body;
    EXPECT_EQ(report.Header("event_count"), "1");

    // Writable again: the next scan deletes it without sending it.
    m_Handler.m_FailDeletes = 0;
    // No event is waiting, so this call serves to start a new scan of the archive.
    m_Service->Flush();
    ASSERT_TRUE(Pump([&] { return Folders().empty(); }));
    EXPECT_EQ(RequestCount(), 2u);
}
class RecordingDownloads final : public ICloudServiceHandlerListener
{
public:
    // Flattens each result to one string such as "kept|\"v2\"|unchanged|304", so that order, tag,
    // change and status are checked in a single comparison.
    void OnDownloadFileDone(const EngineString& fileName, const EngineString& etag, bool changed, uint32_t status) override
    {
        done.push_back(std::string(fileName.c_str()) + "|" + etag.c_str() + "|" + (changed ? "changed" : "unchanged") + "|" +
                       std::to_string(status));
    }
    void OnReadFileDone(const EngineString&, const EngineString&, int32_t) override {}
    std::vector<std::string> done;
};

TEST_F(CloudPipelineLoopback, DownloadsWithTheirETags)
{
    LoopbackResponse fresh = Status(200);
    fresh.body = "{\"config\":1}";
    // The tag's header name is in lower case here and in mixed case in the next answer. Both must
    // be found, so the lookup may not depend on case.
    fresh.headers = {{"etag", "\"v2\""}};
    m_Server->Route("/config.json", fresh);
    LoopbackResponse same = Status(304);
    same.headers = {{"ETag", "\"v2\""}};
    m_Server->Route("/same.json", same);
    m_Server->Route("/empty.json", Status(200));
    StartHandler();
    RecordingDownloads listener;
    m_Service->SetListener(&listener);
    // Gives the 304 answer something to preserve: the file must still read "old" afterwards.
    ASSERT_TRUE(m_Service->WriteFile("kept", "old", 3));
    const WWWRestHeaderMap ifNoneMatch = {{"If-None-Match", "\"v2\""}};
    ASSERT_TRUE(m_Service->DownloadFile("config", m_Server->URL("/config.json").c_str(), nullptr));
    ASSERT_TRUE(m_Service->DownloadFile("kept", m_Server->URL("/same.json").c_str(), &ifNoneMatch));
    ASSERT_TRUE(m_Service->DownloadFile("empty", m_Server->URL("/empty.json").c_str(), nullptr));
    // This target is not the loopback server. The download must still complete, with status 0, and
    // leave no request on the server.
    ASSERT_TRUE(m_Service->DownloadFile("never", "http://10.0.0.1/config.json", nullptr));
    ASSERT_TRUE(Pump([&] { return listener.done.size() == 4; }));
    EXPECT_EQ(m_Server->GetPeakConcurrent(), 1);
    // A refused download is reported as changed too, so a listener has to look at the status
    // before it uses the file.
    EXPECT_EQ(listener.done, (std::vector<std::string>{"config|\"v2\"|changed|200", "kept|\"v2\"|unchanged|304", "empty||changed|200",
                                                       "never||changed|0"}));
    EXPECT_EQ(m_Server->GetRequests().size(), 3u);
    EXPECT_EQ(m_Server->GetRequests()[1].Header("If-None-Match"), "\"v2\"");
    // The result of the read is ignored, so an empty string does not prove that the file exists.
    // That is why the empty download gets an extra check for its file.
    auto contents = [&](const char* name)
    {
        EngineString text;
        ReadStringFromFile(&text, AppendPathName(m_Service->GetServiceFolder(), name).c_str());
        return std::string(text.c_str());
    };
    EXPECT_EQ(contents("config"), "{\"config\":1}");
    EXPECT_EQ(contents("kept"), "old");
    EXPECT_TRUE(IsFileCreated(AppendPathName(m_Service->GetServiceFolder(), "empty").c_str()));
    EXPECT_EQ(contents("empty"), "");
}

TEST_F(CloudPipelineLoopback, OwnTargetOutsideTheEndpointRuleIsNeverPosted)
{
    m_Answers.answers = {Status(200)};
    StartHandler();
    // The flag archives the event at once, so no clock step is needed. The event brings its own
    // target, which replaces the dispatcher's URL for it.
    QueuedEvent* event =
        QueuedEvent::Create(EventText(0).c_str(), QueuedEvent::kFlagArchiveNow, QueuedEvent::kOwnTarget, "http://10.0.0.1/v1/events");
    ASSERT_TRUE(m_Service->QueueEvent(*event));
    event->Release();
    // A non-zero wait with no request on the server shows that the target was refused before
    // anything was sent. The folder stays on disk.
    ASSERT_TRUE(Pump([&] { return m_Service->GetDispatcher().GetWait() != 0; }));
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_EQ(Folders().size(), 1u);
}

// A stored configuration shapes what reaches the server: the document is
// dispatched through the listener table, the connect record becomes the
// session values and the dispatch settings, and 25 events go as 10, 10, 5.
TEST_F(CloudPipelineLoopback, StoredConfigurationShapesTheRequests)
{
    using namespace KorvaEngine::Connect;
    m_Answers.answers = {Status(200)};
    // The steps of StartHandler() are written out here because the session values and dispatch
    // settings must come from the stored document, which has to be written between Initialize()
    // and StartSession().
    m_Service = m_Manager->GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_NE(m_Service, nullptr);
    ASSERT_TRUE(m_Service->Initialize("service-id", 0));
    m_ArchiveFolder = m_Service->GetArchiveFolder();
    ASSERT_TRUE(m_Service->WriteFile("config", RemoteConfigDocuments::LoopbackConfig().c_str()));

    EngineString stored;
    ASSERT_TRUE(ReadStringFromFile(&stored, AppendPathName(m_Service->GetServiceFolder(), "config").c_str()));
    ConfigListenerTable* table = ConfigListenerTable::Create();
    bool listening = false;
    ConfigValue config;
    RegisterConnectConfigListener(listening, config, *table);
    table->Dispatch(stored.data(), stored.size());
    // The flag set by registering is passed back here, and the listener leaves the table before
    // the table is released.
    UnregisterConnectConfigListener(listening, config, *table);
    table->Release();

    // No endpoint is set by default: the test events URL carries them.
    EXPECT_TRUE(config.events_end_point.empty());
    SessionQueueValues queue;
    DispatchConfig dispatch;
    // Splits the configuration in two: the queue values go to StartSession() and the dispatch
    // settings to ConfigureDispatcher().
    MakeDispatchSettings(config, AppliedEventsVersion(config, 0), m_Server->URL("/v1/events").c_str(), queue, dispatch);
    EXPECT_EQ(dispatch.maxEventsPerRequest, 10u);
    EXPECT_EQ(dispatch.retryDelays, std::vector<uint32_t>{1});
    EXPECT_EQ(queue.timeoutSeconds, 1);
    ASSERT_TRUE(m_Service->StartSession(kSessionHeader, queue.maxEventsPerContainer, queue.timeoutSeconds));
    m_Service->ConfigureDispatcher(dispatch, {});

    QueueEvents(0, 25);
    ElapseContainerTimeout();
    ASSERT_TRUE(Pump([&] { return RequestCount() == 3 && Folders().empty(); }));
    std::vector<std::string> counts;
    for (const LoopbackRequest& request : m_Server->GetRequests())
        counts.push_back(request.Header("event_count"));
    EXPECT_EQ(counts, (std::vector<std::string>{"10", "10", "5"}));
    // All three blocks come from one session, so their order is fixed and they are compared
    // unsorted.
    EXPECT_EQ(BodiesReceived(), (std::vector<std::string>{JsonBody(0, 10), JsonBody(10, 10), JsonBody(20, 5)}));

    // The values saved after the run load back in a process of their own.
    PersistentValues values;
    values.config_etag = "\"v2\"";
    values.engine_ver = "5.5.1p1";
    values.app_ver = "1.0";
    // The top bit is set, so the value, 2147483649, does not fit a signed 32-bit integer and shows
    // whether saving keeps it unsigned.
    values.app_info_hash = 0x80000001u;
    values.app_installed = true;
    values.custom_event_count = 25;
    EngineString text;
    values.SaveToJson(text);
    ASSERT_TRUE(m_Service->WriteFile("values", text));
    // The path is worked out before the fork. The child has just the forking thread, and a lock
    // held by another thread at that moment would stay held there, so it reads with plain C calls
    // instead of the engine's file system.
    const std::string valuesPath = AppendPathName(m_Service->GetServiceFolder(), "values").c_str();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        FILE* file = fopen(valuesPath.c_str(), "rb");
        // The saved values have to fit into these 1024 bytes, since the child reads the file once.
        char buffer[1024];
        const size_t length = file != nullptr ? fread(buffer, 1, sizeof(buffer), file) : 0;
        if (file != nullptr)
            fclose(file);
        PersistentValues loaded;
        const bool ok = loaded.LoadFromJson(EngineString(buffer, length)) && loaded.config_etag == "\"v2\"" &&
                        loaded.engine_ver == "5.5.1p1" && loaded.app_ver == "1.0" && loaded.app_info_hash == 0x80000001u &&
                        loaded.app_installed && loaded.custom_event_count == 25 && loaded.custom_event_time == 0;
        // Leaves without running destructors or exit handlers, which would otherwise tear down the
        // parent's fixture and temporary folder from the child.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child ended by a signal fails
    // here as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.c_str();
}
} // namespace

namespace
{
// The connect client in process against the loopback recorder: its stored
// configuration read on the cloud worker, the rest of each read, the fetch
// and the events on the main thread, the answers on the web queue's threads.
// A configuration answered 500 leaves the stored or default one in force; one
// never answered keeps the client started with its events waiting, while the
// frames run on and the shutdown does not wait for the request.
TEST_F(CloudPipelineLoopback, TheConnectClientThroughTheRecorderAnsweredFailedAndNeverAnswered)
{
    // The queue may already be running for other tests. The result is kept so that it is stopped
    // at the end only if it was started here.
    const bool startedQueue = GetBackgroundJobQueue().Start();
    struct Row
    {
        const char* name;
        int status;
        int holdMilliseconds;
        bool ready;
    };
    const Row rows[] = {{"answered", 0, 0, true}, {"answered 500", 500, 0, true}, {"never answered", 0, 3000, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TempFolder logs;
        LoopbackServerSettings settings;
        settings.applicationKey = "local.0123456789abcdef0123456789abcdef";
        settings.configuration = R"({"connect":{"session":{"grouping":{"max_timeout_in_sec":1}}}})";
        settings.configurationStatus = row.status;
        settings.configurationHoldMilliseconds = row.holdMilliseconds;
        settings.logFolder = logs.Path();
        LoopbackRecorder recorder(settings);
        // Declared after the recorder and so destroyed before it: no route can call a recorder
        // that is gone.
        LoopbackHttpServer server;
        recorder.Install(server);
        KorvaEngine::Connect::CloudEndpoints endpoints;
        ASSERT_TRUE(KorvaEngine::Connect::MakeCloudEndpoints(server.URL("").c_str(), endpoints));
        KorvaEngine::Connect::SetCloudEndpoints(endpoints);
        // Steps the clock by one in each frame, so session timeouts and retry delays run out
        // without the test waiting for them one by one.
        const auto frames = [&](const std::function<bool()>& condition, std::chrono::milliseconds limit)
        {
            return Pump(
                [&]
                {
                    GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
                    m_Clock.Advance(1);
                    return condition();
                },
                limit);
        };
        const auto posted = [&](const char* part)
        {
            for (const LoopbackRequest& request : server.GetRequests())
                if (request.path == "/v1/events" && request.body.find(part) != std::string::npos)
                    return true;
            return false;
        };
        auto client = std::make_unique<KorvaConnectClient>();
        ASSERT_TRUE(client->Initialize("", "0123456789abcdef0123456789abcdef", 0));
        client->OnConnectStateChanged(1, 77, 0);
        LoopbackTestEvent event(1);
        // Queued before the configuration has been answered, so the event has to be held until the
        // client is ready.
        client->QueueEvent(event, false);
        if (row.ready)
        {
            ASSERT_TRUE(frames([&] { return client->GetState() == BaseKorvaConnectClient::kStateReady; }, std::chrono::seconds(20)));
            EXPECT_TRUE(frames([&] { return posted("\"appStart\"") && posted("\"loopbackEvent\""); }, std::chrono::seconds(20)));
        }
        else
        {
            // The condition is never true, so frames run for the full 1500 ms. That is half of the
            // 3000 ms hold, so the configuration is still unanswered when the state is checked.
            frames([] { return false; }, std::chrono::milliseconds(1500));
            EXPECT_EQ(client->GetState(), BaseKorvaConnectClient::kStateStarted);
            EXPECT_EQ(client->GetPendingEventCount(), 1u);
            EXPECT_FALSE(posted("loopbackEvent"));
        }
        // The row before's last session may come now, as in a next run.
        const size_t requestsBeforeStop = server.GetRequests().size();
        const auto before = Clock::now();
        client.reset();
        EXPECT_LT(Clock::now() - before, std::chrono::seconds(2)) << "the shutdown waited";
        // This row's last session, with "appStop", stays archived for the
        // next: posted while the process ends, it would arrive on some runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Nothing may arrive in the 300 ms after the shutdown, so the count must equal the one
        // taken before it.
        EXPECT_EQ(server.GetRequests().size(), requestsBeforeStop);
        EXPECT_FALSE(recorder.WriteFailed());
        size_t gets = 0;
        for (const LoopbackRequest& request : server.GetRequests())
            gets += request.method == "GET" && request.path == "/" + settings.applicationKey + ".json" ? 1 : 0;
        // One request for the configuration in each row: the 500 answer must not lead to a second
        // one within the run.
        EXPECT_EQ(gets, 1u);
    }
    KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
    // Runs the callbacks that are still waiting before the queue may be stopped.
    GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
    if (startedQueue)
        GetBackgroundJobQueue().Stop();
}
} // namespace
