// Display lists on the OpenGL ES device behind a threaded client (type 11)
// and behind an unthreaded one: a list that binds a program reading _Color
// and draws a quad is recorded in frame 1 with red and called in frame 2 with
// green; both clients give the same pixels. Mesa is opaque to
// ThreadSanitizer, so this runs under AddressSanitizer only; the null-device
// twins (Runtime/GfxDevice/Tests/DisplayListPatchTests.cpp) run under both.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/GfxDevice/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesColorQuadPass.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"

namespace
{
constexpr int32_t kSide = 64;

using Pixels = std::vector<uint8_t>;

// Results of one client's run, kept as plain copies so the test can compare two runs after both
// devices are destroyed.
struct ListRun
{
    std::string error;
    bool recorded = false;
    bool serializingAfterEnd = false;
    std::vector<uint32_t> emptyListWords;
    // This flag and the next start at the values the test rejects, so a run that stops early
    // cannot pass on its defaults.
    bool uploadRecorded = true;
    bool uploadListNull = false;
    bool textureUploaded = false;
    Pixels frames[2];
};

// Frame 1 records the list (ended with red), frame 2 calls it with green;
// then an empty recording and one holding an upload.
void RunOnClient(GfxDeviceClient* client, ListRun& run)
{
    SheetValueLookupsFake lookups;
    FastPropertyName colorName;
    colorName.Init("_Color");
    ShaderPropertySheet red(MemLabel::Material);
    // Both sheets set the same property and differ in value alone, so any change of colour between
    // the frames comes from the sheet handed to the list.
    red.SetVector(colorName.index, {1, 0, 0, 1}, 0);
    ShaderPropertySheet green(MemLabel::Material);
    green.SetVector(colorName.index, {0, 1, 0, 1}, 0);

    GlesColorQuadPass::Pass pass(*client);
    if (!pass.IsReady())
    {
        run.error = "the program did not build";
        return;
    }

    GfxDisplayList* list = nullptr;
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        client->BeginFrame();
        pass.Bind(kSide);
        client->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.1f, 0.1f, 0.12f, 1.0f), 1.0f, 0);
        if (frame == 0)
        {
            client->BeginRecording();
            // No material: the colour is the call's.
            pass.Draw(nullptr);
            // Ending the recording also plays the list with the red sheet, which is why frame 1
            // has pixels to capture without a Call.
            run.recorded = client->EndRecording(list, &red);
            run.serializingAfterEnd = client->IsSerializing();
        }
        else if (list != nullptr)
        {
            list->Call(&green);
        }
        // 64 * 64 pixels of 4 bytes give 16384 bytes. The buffer must have its full size before
        // the capture writes through the raw pointer.
        run.frames[frame].assign(static_cast<size_t>(kSide) * kSide * 4, 0);
        client->CaptureScreenshot(0, 0, kSide, kSide, run.frames[frame].data());
        client->DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        client->EndFrame();
        client->PresentFrame();
    }

    GfxDisplayList* empty = nullptr;
    client->BeginRecording();
    if (client->EndRecording(empty, nullptr) && empty != nullptr)
    {
        const auto* threaded = static_cast<ThreadedDisplayList*>(empty);
        // GetSize is in bytes and the words are 32 bits, so a list holding just its end command
        // gives one word.
        run.emptyListWords.resize(threaded->GetSize() / 4);
        std::memcpy(run.emptyListWords.data(), threaded->GetBytes(), run.emptyListWords.size() * 4);
        empty->Release();
    }

    const TextureID texture = client->CreateTextureID();
    // The first texel is red and the other twelve bytes are zero-initialised; the content is never
    // read back.
    const uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255};
    // Starts as the first list, normally non-null, so a null afterwards proves that EndRecording
    // cleared it. The variable list still holds the reference, which is released below.
    GfxDisplayList* upload = list;
    client->BeginRecording();
    client->UploadTexture2D(texture, 2, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, 0);
    run.uploadRecorded = client->EndRecording(upload, nullptr);
    run.uploadListNull = upload == nullptr;
    // A native texture exists although no list came out of the recording, so the upload itself was
    // carried out. This has to be asked before the texture is deleted.
    run.textureUploaded = client->GetNativeTexturePointer(texture) != nullptr;
    client->DeleteTexture(texture);

    if (list != nullptr)
        list->Release();
}

ListRun RunFrames(uint32_t flags)
{
    ListRun run;
    auto* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3, flags));
    if (client == nullptr)
    {
        run.error = "no client";
        return run;
    }
    InstallGfxDeviceForTests(client);
    // The pass, the sheets and the list live inside this call, so they are gone before the device
    // they were made on is destroyed.
    RunOnClient(client, run);
    DestroyGfxDevice();
    return run;
}

// The pixel at (x, y), bottom row first.
std::vector<uint8_t> PixelAt(const Pixels& pixels, int32_t x, int32_t y)
{
    // Four bytes a pixel in rows of kSide: the middle (32, 32) starts at (32 * 64 + 32) * 4 =
    // 8320.
    const size_t at = (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

class GlesDisplayListPatch : public ::testing::Test
{
protected:
    // Dynamic vertex buffer frames are counted outside the device, so they are reset here and once
    // more between the two runs to start both alike.
    void SetUp() override { ResetDynamicVBOFramesForTests(); }
    GlesFactorySetup m_Setup{kSide, kSide};
};
} // namespace

TEST_F(GlesDisplayListPatch, ARecordedPassIsCalledWithEachSheetsColorThreadedAndUnthreadedAlike)
{
    const ListRun threaded = RunFrames(kGfxCreateThreaded);
    ASSERT_TRUE(threaded.error.empty()) << threaded.error << " " << m_Setup.Shell().GetLastError();
    EXPECT_TRUE(threaded.recorded);
    const std::vector<uint8_t> red = {255, 0, 0, 255};
    const std::vector<uint8_t> green = {0, 255, 0, 255};
    // The clear colour is taken from a corner pixel and not written out as bytes, so the test does
    // not depend on how 0.1 and 0.12 are rounded.
    const std::vector<uint8_t> clear = PixelAt(threaded.frames[0], 0, 0);
    EXPECT_EQ(PixelAt(threaded.frames[0], kSide / 2, kSide / 2), red) << "the end of the recording plays it with red";
    EXPECT_EQ(PixelAt(threaded.frames[1], kSide / 2, kSide / 2), green) << "the call in frame 2 with green";
    EXPECT_NE(clear, red) << "the quad covers the middle only";
    EXPECT_EQ(PixelAt(threaded.frames[1], 0, 0), clear);
    // The serializing flag is the one result expected to differ: it stays true on the threaded
    // client and is false on the unthreaded one.
    EXPECT_TRUE(threaded.serializingAfterEnd);
    EXPECT_EQ(threaded.emptyListWords, std::vector<uint32_t>{kGfxCommandEndDisplayList});
    EXPECT_FALSE(threaded.uploadRecorded);
    EXPECT_TRUE(threaded.uploadListNull);
    EXPECT_TRUE(threaded.textureUploaded) << "the recording's upload ran once";

    ResetDynamicVBOFramesForTests();
    const ListRun unthreaded = RunFrames(0);
    ASSERT_TRUE(unthreaded.error.empty()) << unthreaded.error;
    EXPECT_TRUE(unthreaded.recorded);
    EXPECT_FALSE(unthreaded.serializingAfterEnd);
    EXPECT_EQ(unthreaded.emptyListWords, std::vector<uint32_t>{kGfxCommandEndDisplayList});
    EXPECT_FALSE(unthreaded.uploadRecorded);
    EXPECT_TRUE(unthreaded.uploadListNull);
    EXPECT_TRUE(unthreaded.textureUploaded);
    // Compared inside EXPECT_TRUE, so a mismatch reports the frame and does not print two vectors
    // of 16384 bytes.
    for (int32_t frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(unthreaded.frames[frame] == threaded.frames[frame]) << "frame " << frame + 1 << ": the same pixels";
}
