// The cloud pipeline's rows: the envelope and bodies, the archive's lines
// and folders, the REST header reading, the scheduler, and the dispatcher
// over a scripted client.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
using namespace KorvaEngine::CloudWebService;

// The timestamp is fixed at 1234, so the expected texts can hold it as a constant.
class TestEvent : public CloudServiceEvent
{
public:
    TestEvent(const char* name, int32_t x) : CloudServiceEvent(name, 0), m_X(x) { SetTimestamp(1234); }
    void Transfer(JsonWriteTransfer& transfer) override
    {
        // The base writes first, which puts ts ahead of x in each expected text.
        CloudServiceEvent::Transfer(transfer);
        transfer.TransferSInt32(m_X, "x");
    }

private:
    int32_t m_X;
};

// A version above zero puts the members under msg and ends the type with .v and the number. The
// prefix goes in front when there is one: appStart, 1 and analytics give analytics.appStart.v1,
// while a null prefix with version 2 gives appStart.v2. Version 0 drops the prefix and the msg
// level, so the members follow the type directly.
TEST(CloudEnvelope, TypeAndMembers)
{
    struct Row
    {
        const char* name;
        uint32_t version;
        const char* prefix;
        const char* expected;
    } rows[] = {
        {"appStart", 1, "analytics", R"({"type":"analytics.appStart.v1","msg":{"ts":1234,"x":7}})"},
        {"appStart", 2, nullptr, R"({"type":"appStart.v2","msg":{"ts":1234,"x":7}})"},
        {"appStart", 0, "analytics", R"({"type":"appStart","ts":1234,"x":7})"},
        {"a\"b", 0, nullptr, R"({"type":"a\"b","ts":1234,"x":7})"},
    };
    for (const Row& row : rows)
    {
        TestEvent event(row.name, 7);
        EngineString json;
        event.ToJson(json, row.version, row.prefix);
        EXPECT_EQ(std::string(json.c_str()), row.expected) << row.name << " v" << row.version;
    }
    // A type name longer than the stack's room for it, and a text longer than
    // the print's: both whole. The largest version keeps all its digits.
    for (size_t length : {150u, 5000u})
    {
        const std::string name(length, 'n');
        TestEvent event(name.c_str(), 7);
        // Starts with text in it to show that ToJson replaces the output and does not append to
        // it.
        EngineString json = "old text";
        event.ToJson(json, 4294967295u, "analytics");
        EXPECT_EQ(std::string(json.c_str()), R"({"type":"analytics.)" + name + R"(.v4294967295","msg":{"ts":1234,"x":7}})") << length;
    }
}

// The caller owns the reference that comes back and has to release it.
QueuedEvent* MakeEvent(const char* text, uint32_t flags = 0)
{
    return QueuedEvent::Create(text, flags);
}

// Both writers take a limit on the number of events and return how many they wrote. The JSON form
// is one object with an events array; the line form puts each event on a line of its own.
TEST(CloudEnvelope, Bodies)
{
    SessionContainer container;
    QueuedEvent* a = MakeEvent(R"({"type":"a\"b"})");
    QueuedEvent* b = MakeEvent(R"({"n":2})");
    container.AddEvent(*a);
    container.AddEvent(*b);
    // The container keeps its own references, so the events outlive these releases and still show
    // up in the bodies below.
    a->Release();
    b->Release();
    EngineString body = "untouched";
    // With a limit of zero both writers return 0 and leave the output string alone.
    EXPECT_EQ(container.WriteJsonBody(0, "header", "events", body), 0u);
    EXPECT_EQ(container.WriteLineBody(0, "common", body), 0u);
    EXPECT_EQ(std::string(body.c_str()), "untouched");
    // No header: both forms start with the events.
    EXPECT_EQ(container.WriteJsonBody(10, "header", "events", body), 2u);
    EXPECT_EQ(std::string(body.c_str()), R"({"events":[{"type":"a\"b"},{"n":2}]})");
    EXPECT_EQ(container.WriteLineBody(10, "common", body), 2u);
    EXPECT_EQ(std::string(body.c_str()), "{\"type\":\"a\\\"b\"}\n{\"n\":2}\n");
    container.sessionHeader = R"({"h":1})";
    // The limit of 1 takes the first event only, and the header now comes ahead of the events
    // array.
    EXPECT_EQ(container.WriteJsonBody(1, "header", "events", body), 1u);
    EXPECT_EQ(std::string(body.c_str()), R"({"header":{"h":1},"events":[{"type":"a\"b"}]})");
    // Here the header is a line of its own under the name common. The result counts events, not
    // lines: 2 for a body of three lines.
    EXPECT_EQ(container.WriteLineBody(2, "common", body), 2u);
    EXPECT_EQ(std::string(body.c_str()), "{\"common\":{\"h\":1}}\n{\"type\":\"a\\\"b\"}\n{\"n\":2}\n");
}

// The quote and the backslash in the folder path must come out escaped, or the body would not be
// valid JSON.
TEST(SessionArchive, DeleteFailedEventEscapesThePath)
{
    SessionContainer container;
    container.archiveFolder = "/data/a\"b\\c/ArchivedEvents";
    container.folderName = "1.0000abcd";
    container.sessionHeader = R"({"h":1})";
    // The results are read in pairs of result and locked, first for e and then for s. Index 0
    // therefore becomes result 1 of e, and index 3 becomes locked 1 of s.
    container.deleteResults[0] = true;
    container.deleteResults[3] = true;
    EngineString body;
    EXPECT_EQ(container.WriteDeleteFailedEvent("header", "events", body), 1u);
    EXPECT_EQ(
        std::string(body.c_str()),
        R"({"header":{"h":1},"events":[{"type":"error","name":"delete_failed","custom_params":{"path":"/data/a\"b\\c/ArchivedEvents",)"
        R"("folder":"1.0000abcd","files":[{"name":"e","result":1,"locked":0},{"name":"s","result":0,"locked":1}]}}]})");
}

// A leading number in parentheses is taken as flags only if it is all digits and fits 32 bits.
// Otherwise the whole line is the text and the flags are 0: (4294967295)y splits into the largest
// flags value and y, but (99999999999)x stays whole.
TEST(SessionArchive, EventLines)
{
    struct Row
    {
        const char* line;
        uint32_t flags;
        const char* text;
    } rows[] = {
        {"(3){\"a\":1}", 3, "{\"a\":1}"},
        {"(x)abc", 0, "(x)abc"},
        {"(5)", 5, ""},
        {"(-1)x", 0, "(-1)x"},
        {"(99999999999)x", 0, "(99999999999)x"},
        {"(4294967295)y", 4294967295u, "y"},
        {"( 3)x", 0, "( 3)x"},
        {"()x", 0, "()x"},
        {"plain", 0, "plain"},
    };
    for (const Row& row : rows)
    {
        // The odd start value shows that the parser sets the flags even for a line without a
        // prefix.
        uint32_t flags = 99;
        EngineString text;
        SessionContainer::ParseEventLine(row.line, strlen(row.line), flags, text);
        EXPECT_EQ(flags, row.flags) << row.line;
        EXPECT_EQ(std::string(text.c_str()), row.text) << row.line;
    }
}

// Members are built in the order declared and destroyed in reverse, so the temporary folder goes
// away while the file system scope is still there.
class SessionArchiveFolder : public ::testing::Test
{
protected:
    FileSystemScope m_Scope;
    TempFolder m_Temp;
};

TEST_F(SessionArchiveFolder, SaveAndLoadRoundTrip)
{
    SessionContainer saved;
    saved.archiveFolder = m_Temp.Path().c_str();
    saved.sessionHeader = R"({"h":1})";
    saved.dispatchOverride = "2";
    // The id is the session's second times 100000 plus a counter: 1700000000 and 7 give
    // 170000000000007.
    saved.SetSessionId(1700000000ull * 100000 + 7);
    // The last two would read back differently written bare.
    const char* texts[] = {"{\"a\":1}", "{\"b\":2}", "(x)odd", "(5)looks flagged", ""};
    const uint32_t flags[] = {0, 3, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        QueuedEvent* event = MakeEvent(texts[i], flags[i]);
        saved.AddEvent(*event);
        event->Release();
    }
    ASSERT_TRUE(saved.Save());
    EXPECT_FALSE(saved.dirty);
    ASSERT_EQ(saved.folderName.substr(0, saved.folderName.find('.')), "170000000000007");
    // Behind the id come nine more characters, the dot and eight others.
    EXPECT_EQ(saved.folderName.size(), std::string("170000000000007").size() + 9);

    EngineString e;
    ASSERT_TRUE(ReadStringFromFile(&e, (saved.FolderPath() + "/e").c_str()));
    // Flags of zero are left out as a rule. The text (5)looks flagged gets an explicit (0), since
    // its own (5) would be read back as flags, and the empty text gets one so that its line is not
    // blank. (x)odd needs none because x is no number.
    EXPECT_EQ(std::string(e.c_str()), "{\"a\":1}\n(3){\"b\":2}\n(x)odd\n(0)(5)looks flagged\n(0)\n");

    SessionContainer loaded;
    loaded.archiveFolder = saved.archiveFolder;
    char buffer[5]; // smaller than a line: lines carry over between pieces
    ASSERT_TRUE(loaded.Load(saved.folderName, buffer, sizeof(buffer)));
    // The folder name alone gives both parts back: 170000000000007 divided by 100000 is
    // 1700000000, with 7 left over.
    EXPECT_EQ(loaded.sessionCounter, 7);
    EXPECT_EQ(loaded.sessionTime, 1700000000u);
    EXPECT_EQ(std::string(loaded.sessionHeader.c_str()), R"({"h":1})");
    EXPECT_EQ(std::string(loaded.dispatchOverride.c_str()), "2");
    ASSERT_EQ(loaded.events.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(std::string(loaded.events[i]->text.c_str()), texts[i]);
        EXPECT_EQ(loaded.events[i]->flags, flags[i]);
    }
    EXPECT_TRUE(loaded.DeleteFolder());
    EXPECT_FALSE(PathExists(saved.FolderPath().c_str()));
}

// The code comes from a Status line or from the HTTP lines that open the text, where the last one
// wins, so 100 followed by 201 gives 201. An HTTP line after another header does not count.
// Without a status line, a number at the start of the error text is used; failing that, an error
// means 0 and no error means 200.
TEST(RestClient, ResponseHeaders)
{
    struct Row
    {
        const char* text;
        const char* error;
        uint32_t status;
    } rows[] = {
        {"Content-Type: text/plain\r\n", nullptr, 200},
        {"Status: HTTP/1.1 404 Not Found\r\nContent-Type: x\r\n", nullptr, 404},
        {"Content-Type: x\r\nStatus: HTTP/1.1 500 Internal Server Error\r\n", "Internal Server Error", 500},
        {"", "404 x", 404},
        {"", "x", 0},
        {"HTTP/1.1 100 Continue\r\nHTTP/1.1 201 Created\r\nA: b\r\n", nullptr, 201},
        {"A: b\r\nHTTP/1.1 500 X\r\n", nullptr, 200},
    };
    for (const Row& row : rows)
    {
        WWWRestHeaderMap headers;
        // No row expects 7, so a parser that left the status unset would fail here.
        uint32_t status = 7;
        ParseResponseHeaders(row.text, headers, status, row.error);
        EXPECT_EQ(status, row.status) << row.text << " / " << (row.error ? row.error : "");
        // The Status line only supplies the code; it is not kept among the headers.
        EXPECT_EQ(headers.count("STATUS"), 0u);
    }
    WWWRestHeaderMap headers;
    uint32_t status = 0;
    ParseResponseHeaders("etag: \"v1\"\r\nX: a\r\r\n", headers, status, nullptr);
    // The name arrives as etag and is looked up as ETAG.
    ASSERT_EQ(headers.count("ETAG"), 1u);
    EXPECT_EQ(headers["ETAG"], "\"v1\"");
    // Only the line's own carriage return goes (a fuzzer's row).
    EXPECT_EQ(headers["X"], "a\r");
}

TEST(RestClient, EndpointRule)
{
    struct Row
    {
        const char* url;
        bool allowed;
    } rows[] = {
        {"https://example.invalid/v1/events", true},
        {"http://127.0.0.1:8080/v1", true},
        {"http://127.9.9.9/", true},
        {"http://localhost/x", true},
        {"http://[::1]:80/x", true},
        {"http://10.0.0.1/x", false},
        {"http://example.invalid/x", false},
        {"http://127.0.0.1@evil.invalid/", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsAllowedCloudEndpoint(row.url), row.allowed) << row.url;
}

// Start and Stop report whether they changed anything: stopping an idle scheduler and starting a
// running one both return false.
TEST(CloudScheduler, StartStopAndQueuedJobs)
{
    CloudJobScheduler scheduler;
    EXPECT_FALSE(scheduler.Stop());
    ASSERT_TRUE(scheduler.Start());
    EXPECT_FALSE(scheduler.Start());
    // The jobs hold this counter's address, so they must all have finished before it goes out of
    // scope.
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i)
        scheduler.ScheduleJob([](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &ran);
    EXPECT_TRUE(scheduler.Stop());
    // Stop returns only after the jobs already queued have run, so the count is complete here.
    EXPECT_EQ(ran.load(), 50);
    EXPECT_FALSE(scheduler.Stop());
    // A stopped scheduler can be started again, and the row ends with it running, so its
    // destructor meets that state too.
    EXPECT_TRUE(scheduler.Start());
}
} // namespace
