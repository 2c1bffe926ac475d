// A bundle packed by korva-archive, served by the loopback server and fed
// chunk by chunk into the disk cache through the download stream, as the web
// request's code drives it: on the first data that starts an archive it makes
// the stream and takes its own reference, feeds every chunk, and feeds an
// empty last chunk when the transfer has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Korva/WWWAssetBundleStream.h"
#include "Classes/Korva/WWWConnection.h"
#include "Classes/Korva/iPhoneWWW.h"
#include "Platform/Foundation/FileManager.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/AssetBundleLoad/Tests/BundleTestSupport.h"
#include "Runtime/AssetBundleStream/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundleStream/Tests/StreamLoadFixture.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/WebRequest/WWW.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LoopbackHttpServer.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
const ::testing::Environment* const s_StreamEnvironment = KORVA_TEST_ENVIRONMENT(new BundleEnvironment);

// The web request's side of a streamed download.
class StreamingRequest final : public WebConnectionCallbacks
{
public:
    StreamingRequest(std::string url, bool useCache) : m_URL(std::move(url)), m_UseCache(useCache) {}

    void OnWebConnectionResponse(void*, int64_t, uint64_t, const char*) override {}
    void OnWebConnectionError(void*, int, const char*) override {}
    void OnWebConnectionUploadProgress(void*, int64_t, int64_t) override {}
    void OnWebConnectionData(void*, const uint8_t* bytes, size_t length, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Chunks++;
        if (m_Chunks == 1 && WWWAssetBundleStream::StartsArchive(bytes, length))
        {
            m_Stream = new WWWAssetBundleStream(m_URL.c_str(), 0, 0, 0, m_UseCache);
            m_Stream->Retain();
        }
        if (m_Stream != nullptr)
        {
            m_Stream->Feed(bytes, static_cast<int32_t>(length), false);
            m_SeenArchiveSize = std::max(m_SeenArchiveSize, m_Stream->GetArchiveSize());
        }
        else
            m_Plain.append(reinterpret_cast<const char*>(bytes), length);
    }
    void OnWebConnectionFinished(void*) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stream != nullptr)
            m_Stream->Feed(nullptr, 0, true);
    }

    WWWAssetBundleStream* m_Stream = nullptr;
    std::string m_Plain;
    int m_Chunks = 0;
    // The size the archive's header announced, while it was being fed.
    uint64_t m_SeenArchiveSize = 0;

private:
    std::mutex m_Mutex;
    std::string m_URL;
    bool m_UseCache;
};

class TransfersStreamTests : public StreamLoadFixture
{
protected:
    void SetUp() override
    {
        StreamLoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string folder = m_Folder / "in";
        MakeFolder(folder);
        for (const BundleNode& node : m_Prefabs.b0)
            ASSERT_TRUE(WriteWholeFile(folder + "/" + node.path, node.bytes));
        std::string summary, error;
        ASSERT_TRUE(PackFolder(folder, folder + ".korva", ArchivePackMode::kLz4Chunks, 1, summary, error)) << error;
        Bytes archive = ReadWholeFile(folder + ".korva");
        m_Archive.assign(archive.begin(), archive.end());
        GetPreloadManager();
    }

    void TearDown() override
    {
        SetWebTransportServices(nullptr);
        SetWebConnectionCallbacks(nullptr);
        StreamLoadFixture::TearDown();
    }

    void Download(StreamingRequest& request, const std::string& path)
    {
        SetWebConnectionCallbacks(&request);
        KorvaWebConnection connection = KorvaCreateWebConnection(&request, "GET", nullptr, m_Server.URL(path).c_str());
        KorvaStartWebConnection(connection, nullptr, 0, false);
        KorvaWaitForWebConnection(connection);
        KorvaDestroyWebConnection(connection);
    }

    // The streamed bundle loads with its asset names.
    void ExpectBundleLoads(AssetBundleLoadFromStreamAsyncOperation& operation)
    {
        EXPECT_GT(RunPreloadFrames(operation), 0);
        EXPECT_TRUE(RunPreloadFramesUntilIdle());
        EXPECT_EQ(operation.GetResult(), 0u) << operation.GetErrorMessage().c_str();
        auto* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(operation.GetBundleInstanceID()));
        ASSERT_NE(bundle, nullptr);
        m_Loaded.push_back(bundle->GetInstanceID());
        EXPECT_FALSE(bundle->m_Container.empty());
    }

    LoopbackResponse Served(std::string body)
    {
        LoopbackResponse response;
        response.body = std::move(body);
        response.writeSize = 256;
        response.pauseMilliseconds = 2;
        return response;
    }

    FileSystemScope m_FileSystem;
    std::string m_Archive;
    LoopbackHttpServer m_Server;
};

TEST_F(TransfersStreamTests, ABundleStreamsIntoTheCacheAndIsDoneAfterTheFrameStep)
{
    m_Server.Route("/b0.bundle", Served(m_Archive));
    const int before = CountAssetBundleStreams();
    StreamingRequest request(m_Server.URL("/b0.bundle"), true);
    Download(request, "/b0.bundle");
    WWWAssetBundleStream* stream = request.m_Stream;
    ASSERT_NE(stream, nullptr);
    EXPECT_GT(request.m_Chunks, 1);
    EXPECT_FALSE(stream->IsFailed()) << stream->GetError().c_str();
    // The header is read on the converter's worker: the size shows once it has.
    EXPECT_TRUE(request.m_SeenArchiveSize == 0 || request.m_SeenArchiveSize == m_Archive.size()) << request.m_SeenArchiveSize;
    EXPECT_FALSE(stream->IsDone());
    EXPECT_TRUE(stream->IsLinked());

    CompleteFinishedAssetBundleStreams();
    EXPECT_TRUE(stream->IsDone());
    EXPECT_TRUE(stream->IsCached());
    EXPECT_FALSE(stream->IsLinked());
    EXPECT_EQ(CountAssetBundleStreams(), before);

    ExpectBundleLoads(*stream->GetOperation());
    stream->Release();
}

TEST_F(TransfersStreamTests, EdgeCases)
{
    // Not an archive: no stream, the bytes stay a plain buffer.
    m_Server.Route("/text", Served("plain text, no archive"));
    {
        StreamingRequest request(m_Server.URL("/text"), true);
        Download(request, "/text");
        EXPECT_EQ(request.m_Stream, nullptr);
        EXPECT_EQ(request.m_Plain, "plain text, no archive");
    }
    // A corrupted copy fails at once with the operation's message, and the
    // frame step leaves it alone; its request's release takes it off the list.
    std::string corrupted = m_Archive;
    for (size_t i = corrupted.size() / 2; i < corrupted.size(); ++i)
        corrupted[i] = static_cast<char>(corrupted[i] ^ 0x5A);
    m_Server.Route("/corrupt.bundle", Served(corrupted));
    {
        const int before = CountAssetBundleStreams();
        StreamingRequest request(m_Server.URL("/corrupt.bundle"), true);
        Download(request, "/corrupt.bundle");
        ASSERT_NE(request.m_Stream, nullptr);
        EXPECT_TRUE(request.m_Stream->IsFailed());
        EXPECT_TRUE(request.m_Stream->IsDone());
        EXPECT_EQ(std::string(request.m_Stream->GetError().c_str()),
                  std::string(request.m_Stream->GetOperation()->GetErrorMessage().c_str()));
        EXPECT_FALSE(request.m_Stream->GetError().empty());
        CompleteFinishedAssetBundleStreams();
        EXPECT_TRUE(request.m_Stream->IsLinked());
        request.m_Stream->Release();
        EXPECT_EQ(CountAssetBundleStreams(), before);
    }
    // The request released before the frame step: the list keeps the stream.
    // With the cache flag off it is not cached.
    m_Server.Route("/b0.bundle", Served(m_Archive));
    {
        const int before = CountAssetBundleStreams();
        StreamingRequest request(m_Server.URL("/b0.bundle"), false);
        Download(request, "/b0.bundle");
        ASSERT_NE(request.m_Stream, nullptr);
        AssetBundleLoadFromStreamAsyncOperation* operation = request.m_Stream->GetOperation();
        operation->AddRef();
        request.m_Stream->Release();
        EXPECT_EQ(CountAssetBundleStreams(), before + 1);
        EXPECT_FALSE(request.m_Stream->IsCached());
        CompleteFinishedAssetBundleStreams();
        EXPECT_EQ(CountAssetBundleStreams(), before);
        RunPreloadFrames(*operation);
        EXPECT_TRUE(RunPreloadFramesUntilIdle());
        auto* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(operation->GetBundleInstanceID()));
        if (bundle != nullptr)
            m_Loaded.push_back(bundle->GetInstanceID());
        operation->Release();
    }
}
} // namespace

// The web request's own hand-off: an archive whose first chunk holds only 3
// bytes of its signature still gets a stream; the request is done once the
// frame step completed the stream, and a cancelled archive download is done
// with the stream's error.
TEST_F(TransfersStreamTests, AWebRequestStreamsAnArchiveWhoseFirstChunkIsShorterThanItsSignature)
{
    SetWebTransportServices(&GetKorvaWebTransport());
    LoopbackResponse served = Served(m_Archive);
    served.firstWriteSize = 3;
    m_Server.Route("/b0.bundle", served);
    WWW* request = WWW::Create(m_Server.URL("/b0.bundle").c_str(), nullptr, 0, {}, true, 0, 0, 0);
    ASSERT_NE(request, nullptr);
    while (!request->IsDownloadDone())
        Thread::Sleep(0.002);
    WebBundleStream* stream = request->GetBundleStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->IsFailed()) << stream->GetError().c_str();
    EXPECT_FALSE(request->IsDone());
    CompleteFinishedAssetBundleStreams();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_TRUE(request->GetCached());
    ExpectBundleLoads(*static_cast<WWWAssetBundleStream*>(stream)->GetOperation());
    request->Release();

    LoopbackResponse slow = Served(m_Archive);
    slow.pauseMilliseconds = 50;
    m_Server.Route("/slow.bundle", slow);
    // The URL's user information stays out of the error text.
    std::string withUser = m_Server.URL("/slow.bundle");
    withUser.insert(withUser.find("://") + 3, "reader:secret@");
    WWW* cancelled = WWW::Create(withUser.c_str(), nullptr, 0, {}, false, 0, 0, 0);
    while (cancelled->GetBundleStream() == nullptr && !cancelled->IsDownloadDone())
        Thread::Sleep(0.002);
    ASSERT_NE(cancelled->GetBundleStream(), nullptr);
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    ASSERT_NE(cancelled->GetError(), nullptr);
    const std::string error = cancelled->GetError();
    EXPECT_NE(error.find(" URL: " + m_Server.URL("/slow.bundle")), std::string::npos) << error;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    cancelled->Release();

    // Released in the middle of the archive: its stream ends and leaves the
    // list with the request rather than waiting there until exit.
    const int before = CountAssetBundleStreams();
    WWW* released = WWW::Create(m_Server.URL("/slow.bundle").c_str(), nullptr, 0, {}, false, 0, 0, 0);
    while (released->GetBundleStream() == nullptr && !released->IsDownloadDone())
        Thread::Sleep(0.002);
    ASSERT_NE(released->GetBundleStream(), nullptr);
    EXPECT_EQ(CountAssetBundleStreams(), before + 1);
    released->Release();
    EXPECT_EQ(CountAssetBundleStreams(), before);
}
