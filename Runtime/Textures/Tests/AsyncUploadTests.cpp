// The asynchronous upload of streamed textures on the null device, with the
// real read thread over temporary stream files: the time slice, failed reads,
// the staging buffer's growth and release, fences, and the requests that 2D
// textures and cube maps fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
using texture_testing::RecordedUpload;
using texture_testing::TextureTest;

// Runs during static initialisation, so the environment is registered before the tests start. The
// comma expression only gives the variable a value.
const bool s_AsyncUploadEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// Each test queues uploads through AwakeAfterLoadThreaded and then drives the manager by hand, one
// AsyncResourceUpload call per pass, on the test's own thread. The null device records what
// arrives, so the tests compare records instead of pixels on a GPU.
class AsyncUploadTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The order matters: the file system must exist before the read manager opens files
        // through it, and the upload manager comes last because it hands its reads to the read
        // manager.
        TextureTest::SetUp();
        m_FileSystem = std::make_unique<FileSystemScope>();
        CreateAsyncReadManager();
        CreateAsyncUploadManager();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp, so no manager outlives what it works on.
        DestroyAsyncUploadManager();
        DestroyAsyncReadManager();
        m_FileSystem.reset();
        TextureTest::TearDown();
    }

    AsyncUploadManager& Manager() { return *GetAsyncUploadManager(); }

    // A non-readable streamed texture of side x side RGBA32 whose pixels lie
    // at offset in the file.
    Texture2D& MakeStreamed(int32_t side, const std::string& path, uint32_t offset, uint32_t size)
    {
        // Only describes the stream; nothing is queued until the caller runs
        // AwakeAfterLoadThreaded. The size is passed separately from the side so that a test can
        // give a region that does not match the image.
        Texture2D& texture = MakeTexture();
        EXPECT_TRUE(texture.InitTexture(side, side, kTexFormatRGBA32, 0));
        texture.SetIsReadable(false);
        texture.SetName("Streamed");
        StreamingInfo stream;
        stream.offset = offset;
        stream.size = size;
        stream.path = path.c_str();
        texture.SetStreamData(stream);
        return texture;
    }

    // Passes until the upload of the texture finished; false after 2000.
    bool PassUntilDone(const Texture2D& texture, int32_t sliceMs, int32_t sizeMB)
    {
        // The bound turns a lost completion into a test failure instead of a hang. With the sleep
        // below, 2000 passes give the read thread at least 0.4 seconds.
        for (int32_t pass = 0; pass < 2000; ++pass)
        {
            const TextureUploadFence upload = texture.GetAsyncUploadFence();
            // True means that nothing is left to wait for, despite the name: the tests see false
            // right after queueing, true after completion, and true for a texture without a
            // request.
            if (AsyncUploadManager::IsUploadPending(upload.request, upload.fence))
                return true;
            Manager().AsyncResourceUpload(*m_Device, sliceMs, sizeMB, 0);
            // Yields to the read thread; without it the passes could run out before a read has
            // finished.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // Held by pointer so that TearDown can release it between the managers and the base class.
    std::unique_ptr<FileSystemScope> m_FileSystem;
    TempFolder m_Folder;
};

TEST_F(AsyncUploadTest, AStreamedTextureUploadsTheBytesOfItsRegion)
{
    // 16 leading bytes and then 256 bytes of pixels, 272 in all. The lead makes a read that
    // ignores the stream offset visible.
    const std::string bytes = PatternBytes(16 + 8 * 8 * 4, 3);
    WriteFileBytes(m_Folder / "sharedassets0.stream", bytes);
    Texture2D& texture = MakeStreamed(8, m_Folder / "sharedassets0.stream", 16, 8 * 8 * 4);
    texture.AwakeAfterLoadThreaded();
    const TextureUploadFence upload = texture.GetAsyncUploadFence();
    ASSERT_NE(upload.request, nullptr);
    EXPECT_EQ(upload.fence, 1u) << "a new record starts at completion count 1";
    EXPECT_FALSE(AsyncUploadManager::IsUploadPending(upload.request, upload.fence));
    EXPECT_EQ(upload.request->GetDimension(), 2);
    EXPECT_EQ(upload.request->imageSize, 256u);
    // 8 x 8 is a power of two, so the bytes can go to the device as read, without a job preparing
    // them.
    EXPECT_EQ(upload.request->packedSettings & TextureUploadRequest::kNeedsPreparation, 0u);

    ASSERT_TRUE(PassUntilDone(texture, 2, 1));
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    const auto& recorded = m_Device->uploads[0];
    EXPECT_EQ(recorded.texture, texture.GetMainTextureID());
    EXPECT_EQ(recorded.width, 8);
    // Compares the first 64 recorded bytes, two rows of 8 RGBA32 pixels, with the file from byte
    // 16 on.
    EXPECT_EQ(std::string(recorded.firstBytes.begin(), recorded.firstBytes.end()), bytes.substr(16, 64));
    EXPECT_FALSE(m_Device->params.empty());

    // Integration on the main thread finds it done and drops the CPU block.
    texture.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    EXPECT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(Texture::FindTextureByID(texture.GetMainTextureID()), &texture);

    // One more pass is needed: the staging buffer is released by a pass that finds no work, not by
    // the upload that finishes last.
    Manager().AsyncResourceUpload(*m_Device, 2, 1, 0);
    EXPECT_EQ(Manager().GetStagingSize(), 0u) << "nothing queued or in flight: the buffer goes";
}

TEST_F(AsyncUploadTest, AFailedReadCompletesItsRequestWithTheMessage)
{
    WriteFileBytes(m_Folder / "short.stream", PatternBytes(255, 1));
    struct Case
    {
        const char* what;
        std::string path;
        uint32_t size;
    };
    // The image needs 256 bytes. The first file cannot be opened and the second ends at byte 255.
    // The third region could be read in full, but its 200 bytes do not make the image, so it must
    // fail as well.
    const Case cases[] = {
        {"a missing file", m_Folder / "missing.stream", 256},
        {"a file cut short by one byte", m_Folder / "short.stream", 256},
        {"a region of another size than the image", m_Folder / "short.stream", 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D& texture = MakeStreamed(8, c.path, 0, c.size);
        texture.AwakeAfterLoadThreaded();
        // Capturing starts after the request is queued, so the message has to come from the read
        // or the passes.
        LogCapture capture;
        // A failed read must still advance the completion count, or anyone waiting on the fence
        // would wait forever.
        ASSERT_TRUE(PassUntilDone(texture, 2, 1)) << "no hang";
        EXPECT_EQ(LogCapture::AllText().find("async texture load: failed to load Streamed from " + c.path + "\n") != std::string::npos,
                  true)
            << LogCapture::AllText();
        EXPECT_TRUE(m_Device->uploads.empty());
        // Integration does not wait on a finished request.
        texture.AwakeAfterLoad(kDidLoadFromDisk);
    }
}

TEST_F(AsyncUploadTest, APassStopsWhenItsSliceIsSpent)
{
    constexpr int32_t kCount = 20;
    WriteFileBytes(m_Folder / "many.stream", PatternBytes(kCount * 256, 5));
    std::vector<Texture2D*> textures;
    for (int32_t i = 0; i < kCount; ++i)
    {
        // Texture i owns the bytes from i * 256, so the twenty regions fill the 5120-byte file
        // without overlap.
        textures.push_back(&MakeStreamed(8, m_Folder / "many.stream", static_cast<uint32_t>(i * 256), 256));
        textures.back()->AwakeAfterLoadThreaded();
    }
    // The first pass makes the buffer and starts every read.
    Manager().AsyncResourceUpload(*m_Device, 2, 1, 0);
    // 1 MB holds all 5120 bytes at once, so no request has to wait for space and every read can
    // start in this pass.
    EXPECT_EQ(Manager().GetStagingSize(), 1048576u);
    // Without this wait the next pass could find some reads unfinished and stop for lack of data,
    // and the test would measure the disk instead of the time slice.
    AsyncReadCommand barrier;
    barrier.m_Kind = kAsyncReadCloseAllFiles;
    AsyncReadRequest(barrier);
    AsyncReadWaitForRequest(barrier); // the reads before it are done

    // At 0.7 ms each, uploads start at about 0, 0.7 and 1.4 ms; the third ends near 2.1 ms, past
    // the 2 ms slice. Three is the usual count, and the limit of four leaves some slack.
    m_Device->uploadDelayMicroseconds = 700;
    Manager().AsyncResourceUpload(*m_Device, 2, 1, 0);
    const size_t first = m_Device->uploads.size();
    // A slow machine or a sanitizer can make the first upload spend the whole
    // slice; a pass that stopped after one must have spent it.
    EXPECT_TRUE(first >= 2u || Manager().GetLastPassNanoseconds() >= 2000000u) << first << " uploads";
    EXPECT_GE(first, 1u);
    EXPECT_LE(first, 4u) << "2 ms of 0.7 ms uploads, the last one started inside the slice";
    // An upload begun inside the slice runs to its end, so a pass may overrun. The allowance is
    // scaled by the longest upload measured, which keeps the check valid on slow machines.
    EXPECT_LT(Manager().GetLastPassNanoseconds(), 2000000u + 2 * Manager().GetLongestUploadNanoseconds());
    // Forty passes are enough even if each one finishes a single upload, since at most 19 remain
    // after the first.
    for (int32_t pass = 0; pass < 40 && m_Device->uploads.size() < kCount; ++pass)
        Manager().AsyncResourceUpload(*m_Device, 2, 1, 0);
    EXPECT_EQ(m_Device->uploads.size(), static_cast<size_t>(kCount)) << "the rest in later passes";
}

TEST_F(AsyncUploadTest, ARequestLargerThanTheBufferWaitsForAnIdleResize)
{
    // 2048 x 3072 Alpha8: one image of 6 MB.
    constexpr uint32_t kBytes = 6u * 1048576u;
    WriteFileBytes(m_Folder / "large.stream", PatternBytes(kBytes, 7));
    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(texture.InitTexture(2048, 3072, kTexFormatAlpha8, 0));
    texture.SetIsReadable(false);
    StreamingInfo stream;
    stream.size = kBytes;
    stream.path = (m_Folder / "large.stream").c_str();
    texture.SetStreamData(stream);
    texture.AwakeAfterLoadThreaded();

    // The 6 MB request does not fit the 4 MB buffer asked for here, so it is taken off the queue
    // and held, not dropped or failed.
    Manager().AsyncResourceUpload(*m_Device, 2, 4, 0);
    EXPECT_EQ(Manager().GetStagingAllocationSize(), 4u * 1048576u);
    EXPECT_TRUE(Manager().HasHeldRequest());
    // Nothing is in flight now, so the buffer can be replaced. The allocation becomes 8 MB, while
    // the ring in use spans only the 6291456 bytes of the image plus 4.
    Manager().AsyncResourceUpload(*m_Device, 2, 4, 0);
    EXPECT_EQ(Manager().GetStagingAllocationSize(), 8u * 1048576u);
    EXPECT_EQ(Manager().GetStagingSize(), kBytes + 4) << "the ring spans the held request's staging size";
    EXPECT_FALSE(Manager().HasHeldRequest());
    ASSERT_TRUE(PassUntilDone(texture, 2, 4));
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].dataSize, kBytes);
    EXPECT_EQ(Manager().GetPeakStagingSize(), 8u * 1048576u);
}

TEST_F(AsyncUploadTest, WithoutNonPowerOfTwoSupportTheJobMakesTheCopiesTheSynchronousUploadMakes)
{
    // With the capability at 0, a 100 x 60 texture cannot be uploaded as it is, which forces the
    // preparation path.
    GetGraphicsCaps()->npotTextureSupport = 0;
    // The jobs run on workers of their own, as in the engine.
    struct Workers
    {
        // The worker count must be set before the job system is created. Being an object, this
        // also undoes both when an ASSERT leaves the test early.
        Workers()
        {
            SetJobSystemWorkerCount(2);
            CreateJobSystem();
        }
        ~Workers()
        {
            DestroyJobSystem();
            SetJobSystemWorkerCount(-1);
        }
    } workers;
    struct Case
    {
        const char* what;
        int32_t format;
        bool mips;
        int32_t usageMode;
        size_t uploads;
    };
    // The last column is the number of uploads expected per texture: a scaled picture and an
    // unscaled one, or a single upload in usage mode 6.
    const Case cases[] = {
        {"RGBA32 with mips: scaled and corner", kTexFormatRGBA32, true, 0, 2},
        {"RGB24 without mips: scaled and corner", kTexFormatRGB24, false, 0, 2},
        {"usage mode 6: the padded picture only", kTexFormatRGBA32, true, 6, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D& whole = MakeFilled(100, 60, c.format, c.mips);
        whole.SetLightmapFormat(c.usageMode);
        const SharedTextureData& block = *whole.GetTextureData();
        const std::string path = m_Folder / "npot.stream";
        // Writes the images without the block's trailing padding, so the file has exactly the size
        // that the stream names below.
        WriteFileBytes(path, std::string(reinterpret_cast<const char*>(block.GetData()),
                                         static_cast<size_t>(block.GetImageSize()) * static_cast<size_t>(block.GetImageCount())));
        m_Device->ClearRecords();
        whole.UploadTexture();
        // Copied, because the ClearRecords before the streamed run wipes the device's list. The
        // synchronous upload is the reference for everything compared below.
        const std::vector<RecordedUpload> expected = m_Device->uploads;
        ASSERT_EQ(expected.size(), c.uploads);

        Texture2D& streamed = MakeTexture();
        ASSERT_TRUE(streamed.InitTexture(100, 60, c.format, c.mips ? Texture2D::kMipMaps : 0u));
        streamed.SetLightmapFormat(c.usageMode);
        streamed.SetIsReadable(false);
        StreamingInfo stream;
        stream.size = static_cast<uint32_t>(block.GetImageSize());
        stream.path = path.c_str();
        streamed.SetStreamData(stream);
        streamed.AwakeAfterLoadThreaded();
        const TextureUploadRequest& request = *streamed.GetAsyncUploadFence().request;
        EXPECT_NE(request.packedSettings & TextureUploadRequest::kNeedsPreparation, 0u);
        m_Device->ClearRecords();
        LogCapture capture;
        ASSERT_TRUE(PassUntilDone(streamed, 2, 1));
        EXPECT_EQ(LogCapture::Count("AsyncResourceUpload failed."), 0);
        ASSERT_EQ(m_Device->uploads.size(), c.uploads);
        for (size_t i = 0; i < c.uploads; ++i)
        {
            SCOPED_TRACE(i);
            const RecordedUpload& got = m_Device->uploads[i];
            // The scaled picture goes to the main texture first and the unscaled one to its own ID
            // second; swapping them would show the wrong picture to shaders.
            EXPECT_EQ(got.texture, i == 0 ? streamed.GetMainTextureID() : streamed.GetUnscaledTextureID());
            EXPECT_EQ(got.width, expected[i].width);
            EXPECT_EQ(got.height, expected[i].height);
            EXPECT_EQ(got.format, expected[i].format);
            EXPECT_EQ(got.mipCount, expected[i].mipCount);
            EXPECT_EQ(got.levelZeroChecksum, expected[i].levelZeroChecksum) << "the same pixels";
        }
        EXPECT_EQ(streamed.GetTexelSize(), whole.GetTexelSize());
    }
}

TEST_F(AsyncUploadTest, FencesAndTheCubeMapRequest)
{
    Texture2D& plain = MakeTexture();
    ASSERT_TRUE(plain.InitTexture(4, 4, kTexFormatRGBA32, 0));
    // A texture without stream data gets the null request and fence 0, which counts as finished,
    // so callers can test it without a special case.
    const TextureUploadFence none = AsyncUploadManager::GetTextureUpload(plain);
    EXPECT_EQ(none.request, nullptr);
    EXPECT_EQ(none.fence, 0u) << "a fence of 0 names no request";
    EXPECT_TRUE(AsyncUploadManager::IsUploadPending(none.request, none.fence));

    Cubemap& cube = Make<Cubemap>();
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipMaps));
    // Set to 0 on purpose: the request and the cube map must both report 1 below, whatever was
    // stored.
    cube.GetSettings().m_WrapMode = 0;
    cube.SetIsReadable(false);
    StreamingInfo stream;
    // A face with its mips is (64 + 16 + 4 + 1) pixels * 4 bytes = 340, so six faces take 2040.
    stream.size = 6 * 340;
    stream.path = (m_Folder / "cube.stream").c_str();
    cube.SetStreamData(stream);
    cube.AwakeAfterLoadThreaded();
    const TextureUploadFence upload = AsyncUploadManager::GetTextureUpload(cube);
    ASSERT_NE(upload.request, nullptr);
    const TextureUploadRequest& request = *upload.request;
    EXPECT_EQ(request.GetDimension(), 4);
    EXPECT_EQ(request.faceSize, 340u);
    EXPECT_EQ(request.imageSize, 6u * 340u);
    // The six faces count as one image, with faceSize as the stride inside it.
    EXPECT_EQ(request.imageCount, 1);
    EXPECT_EQ(request.width, 8);
    EXPECT_EQ(request.GetWrapMode(), 1) << "clamped";
    EXPECT_EQ(request.packedSettings & (TextureUploadRequest::kNeedsPreparation | TextureUploadRequest::kHasSecondImageSet), 0u);
    EXPECT_EQ(cube.GetWrapMode(), 1);

    const std::string bytes = PatternBytes(6 * 340, 9);
    // Written only after the request was made: queueing does not open the file, the first pass
    // starts the read.
    WriteFileBytes(m_Folder / "cube.stream", bytes);
    ASSERT_TRUE(PassUntilDone(cube, 2, 1));
    // Cube maps are recorded in shapeUploads, separate from the 2D uploads. The four mips are 8,
    // 4, 2 and 1.
    ASSERT_EQ(m_Device->shapeUploads.size(), 1u);
    EXPECT_EQ(m_Device->shapeUploads[0].elementSize, 340u);
    EXPECT_EQ(m_Device->shapeUploads[0].dataSize, 6u * 340u);
    EXPECT_EQ(m_Device->shapeUploads[0].mipCount, 4);
    // A new upload of the same record gets a later fence.
    EXPECT_TRUE(AsyncUploadManager::IsUploadPending(upload.request, upload.fence));
}
} // namespace
