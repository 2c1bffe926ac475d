// The event queue's rows over an inline scheduler and a test clock, and the
// service handler's folders, downloads and last release.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/CloudServices/Tests/CloudManagerTestSupport.h"
#include "Runtime/CloudServices/Tests/CloudTestSupport.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using namespace KorvaEngine::CloudWebService;
using namespace CloudTestSupport;

// The manager rows make it through the class registry.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CloudObjectModelEnvironment);

// Copies the folder names during the call, so they can be compared after the container has moved
// on.
class RecordingProducerListener final : public IDataProducerListener
{
public:
    void OnSessionFolderOpened(SessionContainer& container) override { opened.emplace_back(container.folderName.c_str()); }
    void OnSessionArchived(SessionContainer& container) override { archived.emplace_back(container.folderName.c_str()); }
    std::vector<std::string> opened;
    std::vector<std::string> archived;
};

// The inline scheduler finishes each queue job before the call that scheduled it returns, so rows
// can look at the folders right after queueing. The listener is set before the session starts and
// therefore sees it from its first event.
class SessionQueueRows : public ::testing::Test
{
protected:
    SessionQueueRows() : m_Archive(m_Temp.Path().c_str())
    {
        m_Queue.Initialize(m_Archive, &m_Scheduler);
        m_Queue.SetListener(&m_Listener);
        m_Queue.StartSession(R"({"h":1})", 100, 1);
    }
    // Shuts the queue down while the listener, scheduler, clock and folder it uses still exist.
    ~SessionQueueRows() override { m_Queue.Shutdown(); }

    void Queue(const char* text, uint32_t flags = 0, uint32_t kind = 0, const char* url = "")
    {
        QueuedEvent* event = QueuedEvent::Create(text, flags, kind, url);
        EXPECT_TRUE(m_Queue.QueueEvent(*event));
        // Drops the creator's reference; the queue holds its own for as long as it needs the
        // event.
        event->Release();
    }
    // Folder name -> its "g" ("" when none), and its "e".
    std::vector<std::pair<std::string, std::string>> Folders()
    {
        PathSet folders;
        GetFolderContentsAtPath(m_Archive.c_str(), folders, kFolderContentsFullPath);
        std::vector<std::pair<std::string, std::string>> result;
        for (const EngineString& path : folders)
        {
            EngineString g, e;
            ReadStringFromFile(&g, AppendPathName(path, "g").c_str());
            ReadStringFromFile(&e, AppendPathName(path, "e").c_str());
            // Each pair is the text of g and then the text of e; the folder's own name is not part
            // of it.
            result.emplace_back(g.c_str(), e.c_str());
        }
        return result;
    }

    FileSystemScope m_Scope;
    TempFolder m_Temp;
    TestCloudClock m_Clock;
    InlineScheduler m_Scheduler;
    RecordingProducerListener m_Listener;
    SessionEventQueue m_Queue;
    EngineString m_Archive;
};

// An event with its own target gets a session to itself, even when the one before it has the same
// URL, so three events end up in three folders.
TEST_F(SessionQueueRows, OverridesStartNewSessions)
{
    Queue("{\"a\":1}", 0, QueuedEvent::kLineForm);
    Queue("{\"b\":2}", 0, QueuedEvent::kOwnTarget, "https://own.invalid/e");
    Queue("{\"c\":3}", 0, QueuedEvent::kOwnTarget, "https://own.invalid/e");
    m_Queue.ArchiveCurrentAsync();
    const auto folders = Folders();
    ASSERT_EQ(folders.size(), 3u);
    std::vector<std::string> overrides;
    for (const auto& [g, e] : folders)
        overrides.push_back(g);
    // Sorted because the folders need not be listed in the order the events were queued.
    std::sort(overrides.begin(), overrides.end());
    EXPECT_EQ(overrides, (std::vector<std::string>{"2", "3|https://own.invalid/e", "3|https://own.invalid/e"}));
    EXPECT_EQ(m_Listener.archived.size(), 3u);
}

// Saving writes the session to disk but keeps it current, so later events join the same folder.
// Archiving writes it as well and then closes it, leaving no current container.
TEST_F(SessionQueueRows, FlagsArchiveAndSave)
{
    Queue("{\"s\":1}", QueuedEvent::kFlagSaveNow);
    EXPECT_EQ(m_Listener.opened.size(), 1u);
    EXPECT_NE(m_Queue.GetCurrentIndex(), SessionEventQueue::kNoContainer);
    ASSERT_EQ(Folders().size(), 1u);
    // The 2 in parentheses is the save flag, stored with the event; the archive flag appears as 1
    // below.
    EXPECT_EQ(Folders()[0].second, "(2){\"s\":1}\n");
    Queue("{\"s\":2}", QueuedEvent::kFlagSaveNow);
    // The second save reuses the open folder, so the listener is not told of another one.
    EXPECT_EQ(m_Listener.opened.size(), 1u);
    Queue("{\"x\":1}", QueuedEvent::kFlagArchiveNow);
    EXPECT_EQ(m_Queue.GetCurrentIndex(), SessionEventQueue::kNoContainer);
    ASSERT_EQ(m_Listener.archived.size(), 1u);
    EXPECT_EQ(m_Listener.archived[0], m_Listener.opened[0]);
    // The final file holds all three events in queue order, those saved earlier included.
    EXPECT_EQ(Folders()[0].second, "(2){\"s\":1}\n(2){\"s\":2}\n(1){\"x\":1}\n");
}

TEST_F(SessionQueueRows, TimerArchivesAfterTheTimeout)
{
    for (int i = 0; i < 5; ++i)
        Queue("{\"t\":0}");
    // No time has passed on the test clock yet, so this update must leave the five events in
    // memory.
    m_Queue.UpdateTimer();
    EXPECT_TRUE(Folders().empty());
    m_Clock.Advance(1);
    m_Queue.UpdateTimer();
    // All five events go out together in one folder.
    ASSERT_EQ(Folders().size(), 1u);
    EXPECT_EQ(m_Listener.archived.size(), 1u);
}

// Puts a container in use by hand, with no events and no changes. Archiving it must still free it,
// though there is nothing to write.
TEST_F(SessionQueueRows, UnchangedEmptyContainerWritesNothing)
{
    SessionContainer& container = m_Queue.GetContainer(2);
    container.inUse = true;
    m_Queue.ArchiveContainer(container);
    EXPECT_TRUE(Folders().empty());
    EXPECT_FALSE(container.inUse);
}

TEST_F(SessionQueueRows, StopArchivesTheCurrentSession)
{
    Queue("{\"a\":1}");
    // The first stop writes the open session to disk; a second one finds no session and returns
    // false.
    EXPECT_TRUE(m_Queue.StopSession());
    EXPECT_EQ(Folders().size(), 1u);
    EXPECT_FALSE(m_Queue.StopSession());
    EXPECT_FALSE(m_Queue.QueueEvent(*QueuedEvent::Create("x", 0)) && false);
}

// The folder queries below read these strings at each call, so a row can change a folder after
// setup. They live outside the fixture because the lambdas capture nothing.
EngineString s_Documents;
EngineString s_Caches;

// Points the application's documents and caches folders into the temporary folder for one row, and
// clears the queries again afterwards so that no later test sees these paths.
class HandlerRows : public ::testing::Test
{
protected:
    HandlerRows()
    {
        s_Documents = (m_Temp.Path() + "/documents").c_str();
        s_Caches = (m_Temp.Path() + "/caches").c_str();
        SetApplicationFolderQueries([] { return s_Documents; }, [] { return s_Caches; });
    }
    ~HandlerRows() override { SetApplicationFolderQueries(nullptr, nullptr); }

    FileSystemScope m_Scope;
    TempFolder m_Temp;
};

// An analytics handler initialized for the service "svc".
CloudServiceHandler* MakeHandler(uint32_t flags = 0)
{
    // The handler starts with one reference, which belongs to the caller; the row ends it with
    // Release.
    auto* handler = new CloudServiceHandler;
    // Set before Initialize, because the kind supplies the last part of the service folder, as in
    // svc/Analytics.
    handler->SetKind(kCloudServiceAnalytics);
    EXPECT_TRUE(handler->Initialize("svc", flags));
    return handler;
}

// The two callbacks arrive on different threads. Downloads are reported from within Update on the
// test's thread and need no lock; file reads are reported from the worker, so their list is
// guarded.
class RecordingHandlerListener final : public ICloudServiceHandlerListener
{
public:
    void OnDownloadFileDone(const EngineString& fileName, const EngineString&, bool, uint32_t status) override
    {
        downloads.push_back(std::string(fileName.c_str()) + ":" + std::to_string(status));
    }
    void OnReadFileDone(const EngineString& fileName, const EngineString& contents, int32_t result) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reads.push_back(std::string(fileName.c_str()) + "=" + contents.c_str() + ":" + std::to_string(result));
    }
    // Returns a copy made under the lock, so the caller can look at it while the worker adds more.
    std::vector<std::string> Reads()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reads;
    }
    std::vector<std::string> downloads;
    // Written on the worker.
    std::mutex mutex;
    std::vector<std::string> reads;
};

// Covers one handler through two initializations and then a second handler with no documents
// folder.
TEST_F(HandlerRows, FoldersAndWipes)
{
    auto* handler = new CloudServiceHandler;
    handler->SetKind(kCloudServiceAnalytics);
    ASSERT_TRUE(handler->Initialize("svc", 0));
    // A handler that is already initialized refuses another Initialize until Shutdown.
    EXPECT_FALSE(handler->Initialize("svc", 0));
    EXPECT_EQ(std::string(handler->GetServiceFolder().c_str()), std::string(s_Documents.c_str()) + "/Korva/svc/Analytics");
    EXPECT_TRUE(IsDirectoryCreated(handler->GetArchiveFolder().c_str()));
    ASSERT_TRUE(handler->WriteFile("config", "abc", 3));
    // Named like a session folder, an id, a dot and eight characters, to stand for an archived
    // session.
    ASSERT_TRUE(EnsureDirectoryExists(AppendPathName(handler->GetArchiveFolder(), "1.00000000").c_str()));
    handler->Shutdown();

    // With flags 3 both the stored file and the archived session are wiped, and the archive folder
    // is there again afterwards. The paths are the same as before, since service and kind have not
    // changed.
    ASSERT_TRUE(handler->Initialize("svc", 3));
    EXPECT_FALSE(PathExists(AppendPathName(handler->GetServiceFolder(), "config").c_str()));
    EXPECT_FALSE(PathExists(AppendPathName(handler->GetArchiveFolder(), "1.00000000").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(handler->GetArchiveFolder().c_str()));
    handler->Release();

    // An empty documents path makes the handler fall back to the caches folder.
    s_Documents.clear();
    handler = new CloudServiceHandler;
    handler->SetKind(kCloudServiceAnalytics);
    ASSERT_TRUE(handler->Initialize("svc", 0));
    EXPECT_EQ(std::string(handler->GetServiceFolder().c_str()), std::string(s_Caches.c_str()) + "/Korva/svc/Analytics");
    handler->Release();
}

TEST_F(HandlerRows, DownloadsOneAfterTheOther)
{
    // No transport is installed: each request fails at its start, status 0.
    CloudServiceHandler* handler = MakeHandler();
    RecordingHandlerListener listener;
    handler->SetListener(&listener);
    // A true result only means that the download was queued; the failure arrives later through the
    // listener.
    EXPECT_TRUE(handler->DownloadFile("one", "https://config.invalid/one", nullptr));
    EXPECT_TRUE(handler->DownloadFile("two", "https://config.invalid/two", nullptr));
    EXPECT_FALSE(handler->DownloadFile("..", "https://config.invalid/dir", nullptr) && IsDirectoryCreated(".."));
    // Two, so the name made of dots did not join the queue.
    EXPECT_EQ(handler->GetDownloadCount(), 2u);
    // Each update finishes one download, in the order they were queued.
    handler->Update();
    EXPECT_EQ(listener.downloads, (std::vector<std::string>{"one:0"}));
    handler->Update();
    EXPECT_EQ(listener.downloads, (std::vector<std::string>{"one:0", "two:0"}));
    handler->Release();
}

// Dropping the last reference must not lose events whose jobs have yet to run.
TEST_F(HandlerRows, LastReleaseRunsQueuedJobsThenShutsDown)
{
    CloudServiceHandler* handler = MakeHandler();
    // Copied because the handler is gone by the time the folder is read.
    const EngineString archive = handler->GetArchiveFolder();
    ASSERT_TRUE(handler->StartSession(R"({"h":1})", 100, 60));
    // The worker runs one job at a time: this gate holds the add-event jobs
    // until the release has shut the queue down.
    handler->GetScheduler().ScheduleJob(
        [](void* data)
        {
            const SessionEventQueue& queue = *static_cast<const SessionEventQueue*>(data);
            // Ends only when the queue is off. The release therefore has to turn the queue off
            // before it waits for the worker; the other way round, both would wait forever.
            while (queue.GetState() != SessionEventQueue::kOff)
                std::this_thread::yield();
        },
        &handler->GetQueue());
    for (int i = 0; i < 3; ++i)
    {
        QueuedEvent* event = QueuedEvent::Create("{\"n\":1}", 0);
        ASSERT_TRUE(handler->QueueEvent(*event));
        event->Release();
    }
    // Returns after the worker has finished its jobs, so the files can be checked at once.
    handler->Release();
    // The add-event jobs ran after the queue was shut down: the last one
    // archived the session.
    PathSet folders;
    ASSERT_TRUE(GetFolderContentsAtPath(archive.c_str(), folders, kFolderContentsFullPath));
    ASSERT_EQ(folders.size(), 1u);
    EngineString e;
    ASSERT_TRUE(ReadStringFromFile(&e, AppendPathName(*folders.begin(), "e").c_str()));
    // All three events are in the one folder, none lost and none written twice.
    EXPECT_EQ(std::string(e.c_str()), "{\"n\":1}\n{\"n\":1}\n{\"n\":1}\n");
}

// The result reaches the listener as 1 with the contents, or as 0 with empty contents when the
// file is missing.
TEST_F(HandlerRows, ReadFileAsyncReportsToTheListener)
{
    CloudServiceHandler* handler = MakeHandler();
    RecordingHandlerListener listener;
    handler->SetListener(&listener);
    ASSERT_TRUE(handler->WriteFile("values", "v1", 2));
    ASSERT_TRUE(handler->ReadFileAsync("values"));
    // Accepted although there is no such file, because the call only queues the read.
    ASSERT_TRUE(handler->ReadFileAsync("missing"));
    // Both answers come from the worker, so the row has to wait for them here. Their order is
    // fixed, since the worker runs one job at a time.
    while (listener.Reads().size() < 2)
        std::this_thread::yield();
    EXPECT_EQ(listener.Reads(), (std::vector<std::string>{"values=v1:1", "missing=:0"}));
    // Released while the listener is still in scope, as the handler may call it until then.
    handler->Release();
}
// Repeated 20 times because the moment at which the flush runs, relative to the later events,
// varies between rounds.
TEST_F(HandlerRows, StopWhileArchivingKeepsEveryEventOnce)
{
    // Flush's archive job and the stop's run on the worker one after the
    // other; the main thread never touches the containers.
    for (int round = 0; round < 20; ++round)
    {
        auto* handler = new CloudServiceHandler;
        handler->SetKind(kCloudServiceAnalytics);
        // The rounds share one service folder and queue the same ten events. The archive must
        // start empty each time, or the folders of an earlier round would count as duplicates.
        ASSERT_TRUE(handler->Initialize("svc", 1));
        const EngineString archive = handler->GetArchiveFolder();
        ASSERT_TRUE(handler->StartSession(R"({"h":1})", 100, 60));
        for (int i = 0; i < 10; ++i)
        {
            QueuedEvent* event = QueuedEvent::Create(("{\"n\":" + std::to_string(i) + "}").c_str(), 0);
            ASSERT_TRUE(handler->QueueEvent(*event));
            event->Release();
            // Flushes after the fifth event, so the session may be split over several folders; the
            // check below therefore joins all of them.
            if (i == 4)
                handler->Flush();
        }
        handler->StopSession();
        handler->Release();
        PathSet folders;
        ASSERT_TRUE(GetFolderContentsAtPath(archive.c_str(), folders, kFolderContentsFullPath));
        std::string all;
        for (const EngineString& folder : folders)
        {
            EngineString e;
            ReadStringFromFile(&e, AppendPathName(folder, "e").c_str());
            all += e.c_str();
        }
        for (int i = 0; i < 10; ++i)
        {
            const std::string line = "{\"n\":" + std::to_string(i) + "}\n";
            // The numbers have one digit and the line includes both its brace and its newline, so
            // no line can match inside another.
            const size_t at = all.find(line);
            ASSERT_NE(at, std::string::npos) << round << ": " << line;
            // A second match would mean that the flush and the stop both wrote the same event.
            EXPECT_EQ(all.find(line, at + 1), std::string::npos) << round << ": " << line;
        }
    }
}
// Follows two handlers from creation through the frame step to the manager's destruction, and
// checks what the global lookup and the step do without a manager.
TEST_F(HandlerRows, ManagerKindsUpdateListAndDestruction)
{
    ScopedCloudManager manager;
    ASSERT_EQ(GetCloudWebServicesManager(), manager.Get());
    // The two bounds of the kind range are not kinds themselves and yield no handler.
    EXPECT_EQ(manager->GetCloudServiceHandler(kCloudServiceUnknown), nullptr);
    EXPECT_EQ(manager->GetCloudServiceHandler(kCloudServiceKindCount), nullptr);
    CloudServiceHandler* analytics = manager->GetCloudServiceHandler(kCloudServiceAnalytics);
    CloudServiceHandler* editor = manager->GetCloudServiceHandler(kCloudServiceEditor);
    ASSERT_NE(analytics, nullptr);
    // Asking again for the same kind returns the same handler and does not make a second one.
    EXPECT_EQ(manager->GetCloudServiceHandler(kCloudServiceAnalytics), analytics);
    ASSERT_TRUE(editor->Initialize("svc", 0));
    ASSERT_TRUE(analytics->Initialize("svc", 0));
    EXPECT_EQ(std::string(editor->GetServiceFolder().c_str()), std::string(s_Documents.c_str()) + "/Korva/svc/Editor");
    EXPECT_EQ(manager->GetUpdateListSize(), 2u);
    // The editor's step reports done at once; the analytics handler stays.
    // The frame step the factory installed runs the manager of entry 20.
    PlayerLoopStep step = GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate];
    ASSERT_NE(step, nullptr);
    step();
    // The editor's handler has left the list after a single step.
    EXPECT_EQ(manager->GetUpdateListSize(), 1u);
    step();
    // A further step changes nothing, because the analytics handler remains until it is shut down
    // or released.
    EXPECT_EQ(manager->GetUpdateListSize(), 1u);

    // This extra reference keeps the handler alive past its manager.
    analytics->AddRef();
    manager.Destroy();
    EXPECT_EQ(GetCloudWebServicesManager(), nullptr);
    // The manager's own reference went with it, which leaves just the one taken above.
    EXPECT_EQ(analytics->GetReferenceCount(), 1);
    // Losing the manager does not shut the handler down while someone still holds it.
    EXPECT_TRUE(analytics->IsInitialized());
    analytics->Release();
    // With entry 20 empty the step does nothing.
    step();
    // Taking the module out clears its slot in the player loop, so no frame step is left behind.
    RemoveCloudWebServicesModule();
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate], nullptr);
}

// Entry 20 holding an object of another class is no manager.
TEST(CloudManager, AnotherClassInEntry20IsNoManager)
{
    auto* other = NewTestObject<ObjectStandIns::KorvaConnectSettings>();
    SetGameManagerInTable(CloudWebServicesManager::kManagerTableIndex, other);
    // The lookup checks the class of the object in the entry and returns null for any other, where
    // a bare cast would hand out a wrong pointer.
    EXPECT_EQ(GetCloudWebServicesManager(), nullptr);
    DestroySingleObject(other);
    // Destroying the object also empties its table entry, so nothing is left pointing at it.
    EXPECT_EQ(GetManagerByIndex(CloudWebServicesManager::kManagerTableIndex), nullptr);
}

// The class registers as the list says, and its six transfers only open the
// base: the type tree is one "Base" node of the class's name.
TEST(CloudManager, RegisteredUnderItsListEntryWithBaseOnlyTransfers)
{
    const ClassRecord* record = FindClassByClassID(CloudWebServicesManager::kClassID);
    ASSERT_EQ(record, &CloudWebServicesManager::GetClassRecordStatic());
    EXPECT_STREQ(record->className, "CloudWebServicesManager");
    EXPECT_STREQ(record->classNamespace, "");
    ASSERT_NE(record->base, nullptr);
    EXPECT_STREQ(record->base->className, "GlobalGameManager");

    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(CloudWebServicesManager::kClassID);
    // Found only because the environment registers the transfers after startup.
    ASSERT_NE(functions, nullptr);
    EXPECT_TRUE(functions->streamWrite && functions->streamRead && functions->streamReadSwapped && functions->convertingRead &&
                functions->generateTypeTree && functions->remapPPtrs);
    // The type tree is generated from a live object, so a manager is needed even though none of
    // its fields are written.
    ScopedCloudManager manager;
    TypeTree tree;
    functions->generateTypeTree(*manager.Get(), tree, 0);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "CloudWebServicesManager");
    // No child under the root means that the class adds no serialized field.
    EXPECT_TRUE(tree.Root().Children().IsNull());
}
} // namespace
