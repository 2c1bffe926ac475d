// Streamed textures on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe): korva-data builds a bundle whose first scene holds twelve
// 256 x 256 RGBA32 textures stored whole and whose second holds the same
// twelve streamed, with a 2 MB texture among them; the streamed scene's shared
// assets load through the preload queue frame by frame with a 1 MB staging
// buffer and a 2 ms slice from a test quality provider, each frame's step
// running one upload pass. Every streamed texture reads back exactly the whole
// one's pixels; the longest pass is reported against the slice plus the
// longest upload; the 2 MB texture is held until an idle resize grows the
// ring. The same bundle with its stream file cut short by one byte prints the
// failed-load line for the last texture, which counts as finished, and the
// load completes.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Threads/Thread.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
using texture_testing::TexelFetchPass;

const ::testing::Environment* const s_StreamedGlesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kStreamedCount = 12;

// The level's slice and buffer as the test sets them.
class StreamingQuality : public QualityServices
{
public:
    int32_t GetAsyncUploadTimeSlice() override { return 2; }
    int32_t GetAsyncUploadBufferSize() override { return 1; }
};

class StreamedTexturesGles : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 64)) << m_Gles.Shell().GetLastError();
        std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        SetQualityServices(&m_Quality);
        CreateAsyncUploadManager();
        InstallAsyncUploadHooks();
        // The loading steps ask the texture module for pending uploads and
        // run each frame's pass through it.
        SetLoadingTextureServices(&GetTextureLoadingPage());
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        SetLoadingTextureServices(nullptr);
        RemoveAsyncUploadHooks();
        DestroyAsyncUploadManager();
        SetQualityServices(nullptr);
        PlayerDataFolderFixture::TearDown();
    }

    // The texture at each path identifier of the file, null where none is loaded.
    static std::vector<Texture2D*> TexturesOf(const std::string& file, int32_t count)
    {
        std::vector<Texture2D*> textures;
        for (int32_t i = 0; i < count; ++i)
            textures.push_back(dynamic_cast<Texture2D*>(
                Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID(file.c_str(), static_cast<int64_t>(i + 2)))));
        return textures;
    }

    // The scene's shared assets loaded at once.
    std::vector<Texture2D*> LoadTextures(const std::string& file, int32_t count)
    {
        EXPECT_EQ(GetPersistentManager().LoadFileCompletelyByPath(file.c_str()), 0) << file;
        return TexturesOf(file, count);
    }

    // What the frames of a preload-queue load saw of the manager.
    struct FrameLoad
    {
        int32_t frames = -1;
        uint64_t longestPass = 0;
        bool heldAtOneMegabyte = false;
        uint32_t stagingAfterHold = 0;
    };

    // The textures loaded by a load operation run one preload step per frame,
    // each step's upload pass with the quality level's slice and buffer.
    std::vector<Texture2D*> LoadTexturesFrameByFrame(const std::string& file, int32_t count, FrameLoad& load)
    {
        auto* operation = new LoadOperation();
        for (int32_t i = 0; i < count; ++i)
            operation->m_InstanceIDs.push_back(
                GetPersistentManager().InstanceIDFromPathAndLocalID(file.c_str(), static_cast<int64_t>(i + 2)));
        GetPreloadManager().AddToQueue(operation);
        AsyncUploadManager& manager = *GetAsyncUploadManager();
        for (int32_t frame = 1; frame < 20000 && load.frames < 0; ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            load.longestPass = std::max(load.longestPass, manager.GetLastPassNanoseconds());
            if (manager.HasHeldRequest() && manager.GetStagingSize() == 1048576u)
                load.heldAtOneMegabyte = true;
            else if (load.heldAtOneMegabyte && load.stagingAfterHold == 0 && !manager.HasHeldRequest())
                load.stagingAfterHold = manager.GetStagingSize();
            if (operation->IsDone())
                load.frames = frame;
            Thread::Sleep(0.0005);
        }
        operation->Release();
        return TexturesOf(file, count);
    }

    StreamingQuality m_Quality;
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
};

// Twelve 256 x 256 pictures and one 512 x 1024 (2 MB of RGBA32), each its own pattern.
std::string WritePictures(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::string lines;
    for (int32_t i = 0; i <= kStreamedCount; ++i)
    {
        const bool big = i == kStreamedCount;
        Image picture(big ? 512 : 256, big ? 1024 : 256, kTexFormatRGBA32);
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width * 4; ++x)
                picture.data[y * picture.rowBytes + x] = static_cast<uint8_t>(x * 3 + y * 7 + i * 29);
        const std::string path = folder + "/p" + std::to_string(i) + ".png";
        EXPECT_TRUE(EncodeImageToPNG(picture, path.c_str()));
        lines += "asset T" + std::to_string(i) + " texture " + path + " format rgba32%\n";
    }
    return lines;
}

std::string Scene(const std::string& name, std::string lines, const char* option)
{
    for (size_t at = lines.find('%'); at != std::string::npos; at = lines.find('%'))
        lines.replace(at, 1, option);
    return "scene " + name + "\n" + lines;
}

TEST_F(StreamedTexturesGles, StreamedTexturesArriveWithTheWholeOnesPixels)
{
    const std::string lines = WritePictures(m_Folder / "art");
    DataDescription description;
    std::string summary, error;
    ASSERT_TRUE(ParseDataDescription(Scene("Whole", lines, "") + Scene("Streamed", lines, " stream"), "game.txt", description, error))
        << error;
    ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
    SetCurrentDirectory((m_Folder / "bundle/Data").c_str());

    const std::vector<Texture2D*> whole = LoadTextures("sharedassets0.assets", kStreamedCount + 1);
    FrameLoad load;
    const std::vector<Texture2D*> streamed = LoadTexturesFrameByFrame("sharedassets1.assets", kStreamedCount + 1, load);
    ASSERT_GT(load.frames, 1) << "the load ends, over several frames";
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    std::printf("Loaded in %d frames; longest upload pass %.3f ms against the 2 ms slice plus the longest upload %.3f ms; staging "
                "peak %u bytes\n",
                load.frames, static_cast<double>(load.longestPass) / 1e6, static_cast<double>(manager.GetLongestUploadNanoseconds()) / 1e6,
                manager.GetPeakStagingSize());
    EXPECT_TRUE(load.heldAtOneMegabyte) << "the 2 MB texture waited as the held request";
    EXPECT_EQ(load.stagingAfterHold, 2u * 1048576u + 4u) << "an idle resize made the ring its 2 MB (and a pixel's padding)";
    TexelFetchPass pass;
    for (int32_t i = 0; i <= kStreamedCount; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(whole[i], nullptr);
        ASSERT_NE(streamed[i], nullptr);
        EXPECT_FALSE(streamed[i]->GetStreamData().path.empty());
        const TextureUploadFence upload = streamed[i]->GetAsyncUploadFence();
        EXPECT_TRUE(AsyncUploadManager::IsUploadPending(upload.request, upload.fence)) << "finished";
        const int32_t width = whole[i]->GetDataWidth(), height = whole[i]->GetDataHeight();
        EXPECT_EQ(pass.Fetch(m_Gles.Device(), streamed[i]->GetTextureID(), 0, width, height),
                  pass.Fetch(m_Gles.Device(), whole[i]->GetTextureID(), 0, width, height));
    }
}

TEST_F(StreamedTexturesGles, AStreamFileCutShortFailsItsLastTextureWithoutAHang)
{
    const std::string lines = WritePictures(m_Folder / "art");
    DataDescription description;
    std::string summary, error;
    ASSERT_TRUE(ParseDataDescription(Scene("Streamed", lines, " stream"), "game.txt", description, error)) << error;
    ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
    const std::string stream = m_Folder / "bundle/Data/sharedassets0.stream";
    std::filesystem::resize_file(stream, std::filesystem::file_size(stream) - 1);
    SetCurrentDirectory((m_Folder / "bundle/Data").c_str());

    LogCapture log;
    FrameLoad load;
    const std::vector<Texture2D*> streamed = LoadTexturesFrameByFrame("sharedassets0.assets", kStreamedCount + 1, load);
    ASSERT_GT(load.frames, 0) << "no hang";
    ASSERT_NE(streamed.back(), nullptr);
    const std::string line = "async texture load: failed to load T" + std::to_string(kStreamedCount) + " from " + stream + "\n";
    EXPECT_NE(LogCapture::AllText().find(line), std::string::npos) << LogCapture::AllText();
    const TextureUploadFence upload = streamed.back()->GetAsyncUploadFence();
    EXPECT_TRUE(AsyncUploadManager::IsUploadPending(upload.request, upload.fence)) << "a failed read counts as finished";
}
} // namespace
