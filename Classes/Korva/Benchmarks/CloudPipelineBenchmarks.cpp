// The cloud pipeline against its peers, in one run: an event's envelope
// against a hand-written JSON writer of the same text; a session's Save of
// 300 events against write() of the same lines, and its Load against fread
// and a line split; the JSON-object body of 30 events against appends to a
// std::string; and one block posted end to end through the REST client and
// WWW against libcurl's easy handle posting the same body and headers to the
// same loopback server.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
using namespace KorvaEngine::CloudWebService;

// The event both envelope writers put into text. Its values are fixed, so the two benchmarks work
// on equal input and the text does not change between runs.
class SixMemberEvent final : public CloudServiceEvent
{
public:
    SixMemberEvent() : CloudServiceEvent("benchEvent", 0) { SetTimestamp(1700000000123); }
    void Transfer(JsonWriteTransfer& transfer) override
    {
        CloudServiceEvent::Transfer(transfer);
        // The order of these calls is the order of the keys in the text.
        // CloudEnvelopeRapidJsonWriter repeats names and order by hand, so a member added here
        // must be added there too.
        transfer.TransferString(m_Name, "name");
        transfer.TransferSInt32(m_Count, "count");
        transfer.TransferBool(m_Flag, "flag");
        transfer.TransferDouble(m_Value, "value");
        transfer.TransferString(m_Scene, "scene");
    }

    EngineString m_Name = "level_complete";
    int32_t m_Count = 42;
    bool m_Flag = true;
    double m_Value = 1.5;
    EngineString m_Scene = "Assets/Scenes/Level12.korva";
};

void CloudEnvelopeToJson(benchmark::State& state)
{
    SixMemberEvent event;
    // Kept outside the loop, so later iterations can reuse the string's storage. The peer's output
    // string is placed the same way.
    EngineString out;
    for (auto _ : state)
    {
        event.ToJson(out, 1, "analytics");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(CloudEnvelopeToJson);

void CloudEnvelopeRapidJsonWriter(benchmark::State& state)
{
    SixMemberEvent event;
    std::string out;
    for (auto _ : state)
    {
        // A writer is finished after one root object, so buffer and writer are made anew, and
        // their set-up counts in the measured time.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("type");
        // Spells out what ToJson(out, 1, "analytics") composes: the prefix, the event's name and
        // the version, joined as "analytics.benchEvent.v1".
        writer.String("analytics.benchEvent.v1");
        writer.Key("msg");
        writer.StartObject();
        writer.Key("ts");
        writer.Int64(event.GetTimestamp());
        writer.Key("name");
        writer.String(event.m_Name.c_str());
        writer.Key("count");
        writer.Int(event.m_Count);
        writer.Key("flag");
        writer.Bool(event.m_Flag);
        writer.Key("value");
        writer.Double(event.m_Value);
        writer.Key("scene");
        writer.String(event.m_Scene.c_str());
        writer.EndObject();
        writer.EndObject();
        out.assign(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(CloudEnvelopeRapidJsonWriter);

// The envelope of one event as a std::string. The index becomes the count member, so the events of
// a container differ from each other.
std::string EventText(int index)
{
    SixMemberEvent event;
    event.m_Count = index;
    EngineString json;
    event.ToJson(json, 1, "analytics");
    return json.c_str();
}

// Makes the folder on first use and returns the same one afterwards. The file system is created
// first if the process has none yet.
std::string& BenchFolder()
{
    static std::string s_Folder = []
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        // A writable array and not a pointer to a literal, because mkdtemp replaces the X
        // characters in place. If it fails it returns null, and /tmp itself is used.
        char pattern[] = "/tmp/korva-cloud-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return s_Folder;
}

// Gives a container its folder, header, session id and the events numbered 0 to count - 1. It only
// fills memory; a benchmark that needs files calls Save itself.
void FillContainer(SessionContainer& container, int count)
{
    container.archiveFolder = BenchFolder().c_str();
    container.sessionHeader = R"({"appid":"bench","platform":"Linux"})";
    container.SetSessionId(170000000000001);
    for (int i = 0; i < count; ++i)
    {
        QueuedEvent* event = QueuedEvent::Create(EventText(i).c_str(), 0);
        container.AddEvent(*event);
        // Drops the reference from Create. The container's events are read later, so they live on
        // through the container's own hold.
        event->Release();
    }
}

void CloudSessionSave300(benchmark::State& state)
{
    SessionContainer container;
    FillContainer(container, 300);
    for (auto _ : state)
    {
        // Marked as changed before each Save, so every iteration asks for the saving of a changed
        // session.
        container.dirty = true;
        benchmark::DoNotOptimize(container.Save());
    }
    container.DeleteFolder();
}
BENCHMARK(CloudSessionSave300);

// The container only supplies the texts here. Each iteration truncates one file and issues 300
// write() calls, one for each event with its newline.
void CloudSessionWriteLines300(benchmark::State& state)
{
    SessionContainer container;
    FillContainer(container, 300);
    const std::string path = BenchFolder() + "/peer-e";
    for (auto _ : state)
    {
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const QueuedEvent* event : container.events)
        {
            std::string line(event->text.c_str(), event->text.size());
            line += '\n';
            benchmark::DoNotOptimize(write(file, line.data(), line.size()));
        }
        close(file);
    }
    unlink(path.c_str());
}
BENCHMARK(CloudSessionWriteLines300);

void CloudSessionLoad300(benchmark::State& state)
{
    SessionContainer saved;
    FillContainer(saved, 300);
    saved.Save();
    char buffer[2048];
    for (auto _ : state)
    {
        // A new container for each iteration, so Load starts from an empty one. It is told only
        // the archive folder and the session's folder name; the saved files must stay until the
        // loop ends.
        SessionContainer loaded;
        loaded.archiveFolder = saved.archiveFolder;
        benchmark::DoNotOptimize(loaded.Load(saved.folderName, buffer, sizeof(buffer)));
    }
    saved.DeleteFolder();
}
BENCHMARK(CloudSessionLoad300);

void CloudSessionFreadSplit300(benchmark::State& state)
{
    SessionContainer saved;
    FillContainer(saved, 300);
    saved.Save();
    // The events file inside the session's folder, which exists only because Save ran above.
    const std::string path = std::string(saved.FolderPath().c_str()) + "/e";
    char buffer[2048];
    for (auto _ : state)
    {
        std::vector<std::string> lines;
        std::string carry;
        FILE* file = std::fopen(path.c_str(), "rb");
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            for (size_t i = 0; i < read; ++i)
            {
                // A line is about 160 bytes, so a 2048-byte read holds about twelve and usually
                // ends inside another. carry keeps that beginning until a later read brings the
                // newline. Empty lines are skipped, and clear() is needed because a moved-from
                // string has no specified content.
                if (buffer[i] != '\n')
                    carry += buffer[i];
                else if (!carry.empty())
                    lines.push_back(std::move(carry)), carry.clear();
            }
        std::fclose(file);
        benchmark::DoNotOptimize(lines.data());
    }
    saved.DeleteFolder();
}
BENCHMARK(CloudSessionFreadSplit300);

void CloudJsonBody30(benchmark::State& state)
{
    SessionContainer container;
    FillContainer(container, 30);
    // Reused by all iterations, while the peer below builds a new string each time.
    EngineString body;
    for (auto _ : state)
    {
        container.WriteJsonBody(30, "header", "events", body);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(CloudJsonBody30);

void CloudJsonBodyStringAppends30(benchmark::State& state)
{
    SessionContainer container;
    FillContainer(container, 30);
    for (auto _ : state)
    {
        // Header and events are already JSON text, so they go in without quotes or escaping. The
        // comma is written before each event but the first, giving
        // {"header":{...},"events":[e0,e1,...]}.
        std::string body = "{\"header\":";
        body += container.sessionHeader.c_str();
        body += ",\"events\":[";
        for (size_t i = 0; i < container.events.size(); ++i)
        {
            if (i != 0)
                body += ',';
            body += container.events[i]->text.c_str();
        }
        body += "]}";
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(CloudJsonBodyStringAppends30);

// Starts the server on first use and installs the web transport with it, so a benchmark that asks
// for a URL has both. The server is never deleted and serves until the process ends.
LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* s_Server = []
    {
        auto* server = new LoopbackHttpServer();
        server->Route("/v1/events", LoopbackResponse{});
        SetWebTransportServices(&GetKorvaWebTransport());
        return server;
    }();
    return *s_Server;
}

// Both posting benchmarks send this one map, so their requests carry the same headers. The
// event_count of 30 matches the number of events they put in the body.
const WWWRestHeaderMap& BlockHeaders()
{
    static const WWWRestHeaderMap s_Headers = {{"Accept", "*/*"},
                                               {"Content-Type", "application/json"},
                                               {"event_count", "30"},
                                               {"data_block_id", "00112233445566778899aabbccddeeff"},
                                               {"expired_session_dropped", "0"},
                                               {"data_retry_count", "1"},
                                               {"continuous_request", "1"}};
    return s_Headers;
}

// The measured part covers building the body, setting the headers, posting and polling until the
// consumer reports the end.
void CloudBlockPostEndToEnd(benchmark::State& state)
{
    const std::string url = Server().URL("/v1/events");
    SessionContainer container;
    FillContainer(container, 30);
    WWWRestClient client;
    RestDownloader consumer;
    client.SetDownloader(&consumer);
    client.SetUrl(url.c_str());
    EngineString body;
    for (auto _ : state)
    {
        container.WriteJsonBody(30, "header", "events", body);
        for (const auto& [name, value] : BlockHeaders())
            client.SetHeader(name.c_str(), value.c_str());
        client.SetBody(body.data(), body.size());
        client.Post();
        // The request advances through Poll on this thread, so the loop must keep calling it. The
        // second IsDone check avoids giving up the processor once the response is complete.
        while (!consumer.IsDone())
        {
            client.Poll();
            if (!consumer.IsDone())
                std::this_thread::yield();
        }
        benchmark::DoNotOptimize(client.GetStatusCode());
    }
}
// Much of a post is spent waiting for the server, which CPU time would leave out, so wall time is
// measured.
BENCHMARK(CloudBlockPostEndToEnd)->UseRealTime();

// Returning the full size tells libcurl that everything was taken; another count would end the
// transfer with an error. Without this callback libcurl would write the response to standard
// output, among the results.
size_t DiscardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void CloudBlockPostCurlEasy(benchmark::State& state)
{
    const std::string url = Server().URL("/v1/events");
    SessionContainer container;
    FillContainer(container, 30);
    EngineString body;
    // Built once before the loop, so the measured part is the handle, the header list, the
    // transfer and the clean-up.
    container.WriteJsonBody(30, "header", "events", body);
    for (auto _ : state)
    {
        CURL* curl = curl_easy_init();
        curl_slist* headers = nullptr;
        // Each entry becomes a line such as "event_count: 30". curl_slist_append copies it, so the
        // temporary string may go at once.
        for (const auto& [name, value] : BlockHeaders())
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // This option also makes the request a POST. libcurl keeps the pointer and does not copy
        // the data, so body has to stay unchanged until the transfer is over. The size is passed
        // as a long, the type the option reads.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
        curl_easy_perform(curl);
        // The handle only points to the list, so it may be freed only after the transfer.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(CloudBlockPostCurlEasy)->UseRealTime();

// The engine's start-up, in which the pipeline runs: the memory manager makes
// its allocators and the main thread gets its temporary one.
[[maybe_unused]] const bool s_EngineStarted = []
{
    // Runs during static initialisation, before the main function that BENCHMARK_MAIN supplies,
    // which has no place for set-up of its own. The variable exists only for this effect, hence
    // maybe_unused.
    Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    return true;
}();
} // namespace
BENCHMARK_MAIN();
