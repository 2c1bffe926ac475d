/*
 * Exercises graphics device setup end to end: threading mode and creation flags, then making,
 * installing, stepping and destroying a device without real graphics hardware. Setup state is
 * process-wide, so the fixture plugs in a recording texture service and a creation callback before
 * a test and puts the defaults back after it. Tests choose the device through a factory override
 * or the null-device initializer, then read the effects from counters, hook slots and the global
 * getters. Overrides, hooks and command-line arguments have to be in place before the device is
 * initialized.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Services/Textures.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Kept at namespace scope because the callback is a plain function without a context argument;
// SetUp zeroes it so counts do not carry over between tests.
int s_CreationCallbacks = 0;
void CountCreation()
{
    ++s_CreationCallbacks;
}

// A device whose frame end belongs to the device step.
class DeviceStepGfxDevice final : public NullGfxDevice
{
public:
    bool IsFrameEndInRenderStep() override { return false; }
    void SyncAsyncJobs() override { ++syncs; }
    int syncs = 0;
};

// Ignores the requested type, so whatever renderer is selected, initialization yields a
// DeviceStepGfxDevice.
GfxDevice* CreateDeviceStepDevice(int32_t)
{
    return KORVA_NEW(DeviceStepGfxDevice, MemLabel::GfxDevice);
}

class RecordingTextures final : public TextureServices
{
public:
    void ReleaseAllRenderTextures() override { ++released; }
    void ReloadAllTextures() override { ++reloaded; }
    void SetBackBufferActive() override { ++backBuffer; }
    int released = 0;
    int reloaded = 0;
    int backBuffer = 0;
};

class GfxDeviceSetupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetTextureServices(&m_Textures);
        GetGlobalCallbacks().graphicsDeviceCreation.Register(&CountCreation);
        s_CreationCallbacks = 0;
    }
    void TearDown() override
    {
        // Runs first, while the hooks and texture services are still set. It also runs after tests
        // that made no device or already destroyed theirs, so destroying with none installed has
        // to be harmless.
        DestroyGfxDevice();
        SetGfxDeviceFactoryOverride(nullptr);
        SetGfxDeviceHostHooks({});
        GetGlobalCallbacks().graphicsDeviceCreation.Unregister(&CountCreation);
        SetTextureServices(nullptr);
        SetSelectedRenderingAPI(0);
        SetGfxThreadingMode(kGfxThreadingModeNotForced);
        // Parsing an empty argument list keeps options such as -force-gfx-st from reaching the
        // next test.
        ParseCommandLine(0, nullptr);
    }

    RecordingTextures m_Textures;
};
} // namespace

TEST_F(GfxDeviceSetupTest, ThreadingModeTakesTheFirstOptionFound)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int32_t mode;
    };
    // "First" means the order in which the options are looked up, not their order on the command
    // line: -force-gfx-st wins although -force-gfx-mt comes before it, and -force-gfx-direct wins
    // over an earlier -force-gfx-st.
    const Case cases[] = {
        {{"player"}, kGfxThreadingModeNotForced},
        {{"player", "-force-gfx-mt", "-force-gfx-st"}, kGfxThreadingModeSingleThreaded},
        {{"player", "-force-gfx-mt"}, kGfxThreadingModeThreaded},
        {{"player", "-force-gfx-st", "-force-gfx-direct"}, kGfxThreadingModeDirect},
    };
    for (const Case& c : cases)
    {
        // Clears the mode left by the previous row, so the result comes from this row's arguments.
        SetGfxThreadingMode(kGfxThreadingModeNotForced);
        ParseCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(GetGfxThreadingMode(), c.mode) << c.arguments.size();
        EXPECT_EQ(GetCurrentGfxThreadingMode(), c.mode);
    }
}

TEST(GfxDeviceSelection, CreationFlagsFollowTypeModeAndProcessors)
{
    struct Case
    {
        const char* label;
        int32_t type;
        int32_t mode;
        int32_t processors;
        bool interactive;
        uint32_t flags;
    };
    // With no forced mode, threading needs both more than one processor and an interactive run:
    // Metal gets it with 2 processors, but not with 1, nor with 8 in batch mode. A forced threaded
    // mode overrides both conditions. The direct flag is decided separately and can be combined
    // with the threaded one.
    const Case cases[] = {
        {"one processor: not threaded; OpenGL ES direct", kGfxRendererOpenGLES2, kGfxThreadingModeNotForced, 1, true, kGfxCreateDirect},
        {"OpenGL ES always direct", kGfxRendererOpenGLES3, kGfxThreadingModeNotForced, 4, true, kGfxCreateThreaded | kGfxCreateDirect},
        {"OpenGL ES 3.1 forced threaded", kGfxRendererOpenGLES31, kGfxThreadingModeThreaded, 1, false,
         kGfxCreateThreaded | kGfxCreateDirect},
        {"null device direct", kGfxRendererNull, kGfxThreadingModeNotForced, 1, true, kGfxCreateDirect},
        {"Metal with force-gfx-direct", kGfxRendererMetal, kGfxThreadingModeDirect, 2, true, kGfxCreateThreaded | kGfxCreateDirect},
        {"Metal, two processors, interactive", kGfxRendererMetal, kGfxThreadingModeNotForced, 2, true, kGfxCreateThreaded},
        {"Metal, one processor", kGfxRendererMetal, kGfxThreadingModeNotForced, 1, true, 0},
        {"Metal, batch mode", kGfxRendererMetal, kGfxThreadingModeNotForced, 8, false, 0},
        {"Metal, single-threaded", kGfxRendererMetal, kGfxThreadingModeSingleThreaded, 8, true, 0},
        {"Metal, forced threaded", kGfxRendererMetal, kGfxThreadingModeThreaded, 1, false, kGfxCreateThreaded},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGfxDeviceCreationFlags(c.type, c.mode, c.processors, c.interactive), c.flags) << c.label;

    // Pairs of rendering API and expected device type. The out-of-range values 5 and -1 fall back
    // to 4, the same type as API 0.
    const int32_t types[][2] = {{0, 4}, {1, 4}, {2, 8}, {3, 11}, {4, 16}, {5, 4}, {-1, 4}};
    for (const auto& t : types)
        EXPECT_EQ(GetGfxDeviceTypeForRenderingAPI(t[0]), t[1]) << t[0];
}

TEST_F(GfxDeviceSetupTest, WithoutAnOverrideNoDeviceIsMadeAndNothingChanges)
{
    for (int32_t api : {0, 2, 3, 4})
    {
        SetSelectedRenderingAPI(api);
        EXPECT_EQ(InitializeGfxDevice(0), nullptr) << api;
        EXPECT_EQ(CreateGfxDeviceOfType(GetGfxDeviceTypeForRenderingAPI(api)), nullptr) << api;
    }
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(m_Textures.backBuffer, 0);
}

TEST_F(GfxDeviceSetupTest, InitializeInstallsTheDeviceAndItsFrameStep)
{
    // The host lends the address of its own function pointer; installing a device fills it and
    // destroying the device sets it back to null.
    void (*slot)() = nullptr;
    GfxDeviceHostHooks hooks;
    hooks.frameStepSlot = &slot;
    SetGfxDeviceHostHooks(hooks);

    EXPECT_TRUE(IsRealGfxDeviceThreadOwner()) << "before any device";
    NullGfxDevice* device = InitializeNullGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(&GetRealGfxDevice(), device) << "no real device set: the main one";
    EXPECT_EQ(GetRealGfxDeviceIfSet(), nullptr);
    // Starts as the opposite of the expected answer, so the check passes only if the thread wrote
    // its result; join makes sure that happened before the read.
    bool otherThreadOwns = false;
    std::thread([&otherThreadOwns] { otherThreadOwns = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_TRUE(otherThreadOwns);
    EXPECT_EQ(s_CreationCallbacks, 1);
    EXPECT_EQ(m_Textures.backBuffer, 1);
    EXPECT_EQ(slot, &GfxDeviceFrameStep);

    device->RegisterNativeTexture(12, 0x1234, 2);
    EXPECT_EQ(FindNativeTexture(12), 0x1234);
    device->UnregisterNativeTexture(12);
    EXPECT_EQ(FindNativeTexture(12), 0);

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(FindNativeTexture(12), 0);
}

TEST_F(GfxDeviceSetupTest, NoInstallFlagReturnsTheDeviceOnly)
{
    SetGfxDeviceFactoryOverride(&CreateNullGfxDevice);
    GfxDevice* device = InitializeGfxDevice(kGfxCreateNoInstall);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(s_CreationCallbacks, 0);
    // An uninstalled device belongs to the caller, and DestroyGfxDevice in TearDown would not find
    // it.
    KORVA_DELETE(device, MemLabel::GfxDevice);
}

TEST_F(GfxDeviceSetupTest, RealDeviceOwnershipFollowsTheThreadThatSetIt)
{
    ASSERT_NE(InitializeNullGfxDevice(), nullptr);
    GfxDevice* real = CreateNullGfxDevice(kGfxRendererNull);
    // Records the calling thread as owner, which ends the rule that any thread counts as owner
    // while no real device is set.
    SetRealGfxDevice(real);
    EXPECT_EQ(&GetRealGfxDevice(), real);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    bool otherThreadOwns = true;
    std::thread([&otherThreadOwns] { otherThreadOwns = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(otherThreadOwns);
    DestroyRealGfxDevice();
    EXPECT_EQ(GetRealGfxDeviceIfSet(), nullptr);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
}

TEST_F(GfxDeviceSetupTest, DeviceStepDoesTheFrameEndOnlyWhenTheRenderStepDoesNot)
{
    // No device exists yet, so the step must simply return.
    GfxDeviceFrameStep();
    NullGfxDevice* null = InitializeNullGfxDevice();
    ASSERT_NE(null, nullptr);
    GfxDeviceFrameStep();
    EXPECT_EQ(null->GetCallCount(GfxDeviceCall::DynamicVBOFrameEnd), 0);
    DestroyGfxDevice();

    SetGfxDeviceFactoryOverride(&CreateDeviceStepDevice);
    // The cast holds because the factory override set above creates exactly this type.
    auto* device = static_cast<DeviceStepGfxDevice*>(InitializeGfxDevice(0));
    ASSERT_NE(device, nullptr);
    GfxDeviceFrameStep();
    EXPECT_EQ(device->syncs, 1);
    EXPECT_EQ(device->GetCallCount(GfxDeviceCall::DynamicVBOFrameEnd), 1);
}

TEST_F(GfxDeviceSetupTest, ReloadGraphicsResourcesTakesEachBit)
{
    struct Case
    {
        uint32_t flags;
        int reloaded;
        int released;
        int messages;
    };
    // Columns are flags, reloaded, released, messages. Bit 1 releases render textures, bit 2 logs
    // the shader message and bit 4 reloads textures, so 7 does all three.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}, {4, 1, 0, 0}, {7, 1, 1, 1}};
    for (const Case& c : cases)
    {
        // A new capture per row restarts the message count: row 7 expects 1 although row 2 has
        // already logged the same text.
        LogCapture log;
        m_Textures.reloaded = m_Textures.released = 0;
        ReloadGraphicsResources(c.flags);
        EXPECT_EQ(m_Textures.reloaded, c.reloaded) << c.flags;
        EXPECT_EQ(m_Textures.released, c.released) << c.flags;
        EXPECT_EQ(LogCapture::Count("Cannot reload shaders on this platform"), c.messages) << c.flags;
    }
}

TEST_F(GfxDeviceSetupTest, GraphicsJobsOptionReachesThePlayerSetting)
{
    bool stored = false;
    // A static pointer lets the lambdas below reach the local flag without capturing it.
    static bool* s_Stored = nullptr;
    s_Stored = &stored;
    GfxDeviceHostHooks hooks;
    hooks.setGraphicsJobs = [](bool enabled) { *s_Stored = enabled; };
    hooks.getGraphicsJobs = [] { return *s_Stored; };
    SetGfxDeviceHostHooks(hooks);
    const char* arguments[] = {"player", "-force-gfx-jobs"};
    ParseCommandLine(2, arguments);
    ASSERT_NE(InitializeNullGfxDevice(), nullptr);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(GetGfxGraphicsJobsEnabled());
}
