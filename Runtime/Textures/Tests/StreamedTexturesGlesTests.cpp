// Streamed textures on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe): korva-data builds a bundle whose first scene holds twelve
// 256 x 256 RGBA32 textures stored whole and whose second holds the same
// twelve streamed, with a 2 MB texture among them; the streamed scene's shared
// assets load with a 1 MB staging buffer and a 2 ms slice from a test quality
// provider, the integration finishing each upload through the device. Every
// streamed texture reads back exactly the whole one's pixels; the longest
// pass is reported. The same bundle with its stream file cut short by one
// byte prints the failed-load line for the last texture, which counts as
// finished, and the load completes.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "Runtime/Textures/Texture2D.h"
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
    }
    void TearDown() override
    {
        RemoveAsyncUploadHooks();
        DestroyAsyncUploadManager();
        SetQualityServices(nullptr);
        PlayerDataFolderFixture::TearDown();
    }

    // The scene's shared assets loaded; the texture at each path identifier.
    std::vector<Texture2D*> LoadTextures(const std::string& file, int32_t count)
    {
        EXPECT_EQ(GetPersistentManager().LoadFileCompletelyByPath(file.c_str()), 0) << file;
        std::vector<Texture2D*> textures;
        for (int32_t i = 0; i < count; ++i)
            textures.push_back(dynamic_cast<Texture2D*>(
                Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID(file.c_str(), static_cast<int64_t>(i + 2)))));
        return textures;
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
    const std::vector<Texture2D*> streamed = LoadTextures("sharedassets1.assets", kStreamedCount + 1);
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    std::printf("Longest upload pass %.3f ms (slice 2 ms), longest single upload %.3f ms, staging peak %u bytes\n",
                static_cast<double>(manager.GetLongestPassNanoseconds()) / 1e6,
                static_cast<double>(manager.GetLongestUploadNanoseconds()) / 1e6, manager.GetPeakStagingSize());
    EXPECT_GE(manager.GetPeakStagingSize(), 2u * 1048576u) << "the 2 MB texture made the buffer grow";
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
    const std::vector<Texture2D*> streamed = LoadTextures("sharedassets0.assets", kStreamedCount + 1);
    ASSERT_NE(streamed.back(), nullptr);
    const std::string line = "async texture load: failed to load T" + std::to_string(kStreamedCount) + " from " + stream + "\n";
    EXPECT_NE(LogCapture::AllText().find(line), std::string::npos) << LogCapture::AllText();
    const TextureUploadFence upload = streamed.back()->GetAsyncUploadFence();
    EXPECT_TRUE(AsyncUploadManager::IsUploadPending(upload.request, upload.fence)) << "a failed read counts as finished";
}
} // namespace
