// Render textures on the null device: creation with its refusals, shrinking
// and sample search, the setters after creation, memory in the device
// statistics, binding and the active texture, grabs, release; the stored form;
// and the temporary pool's reuse, camera-relative sizes and collection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using texture_testing::TextureTest;

// Exercises render textures and their temporary pool on a null device, checking surfaces, device
// statistics and log lines rather than pixels. The fixture resets the device caps, installs a fake
// camera page and hands out textures with plain defaults. A typical test then sets fields, calls
// AwakeAfterLoad to correct them, calls Create to get the surfaces, and reads back what changed.
// Awake and Create are separate steps, because several cases depend on which of the two acts. The
// comma expression below installs the shared environment during static initialisation, before any
// test body runs.
const bool s_RenderTextureEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// A current camera of a fixed pixel size, or none.
class FakeCameraPage : public CameraServices
{
public:
    // Returning false leaves rect untouched, so a caller must not read it then. The rectangle
    // starts at 0, 0, so its last two values are the camera's whole size.
    bool GetCurrentCameraPixelRectInt(int32_t rect[4]) override
    {
        if (!hasCamera)
            return false;
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = width;
        rect[3] = height;
        return true;
    }
    // Only the number of calls is kept; the surfaces and objects passed in are ignored, so tests
    // can check that a notice came but not for which object.
    void OnRenderBuffersReleased(RenderSurfaceBase*, RenderSurfaceBase*) override { ++buffersReleased; }
    void OnRenderTextureReleased(Object&) override { ++texturesReleased; }

    bool hasCamera = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t buffersReleased = 0;
    int32_t texturesReleased = 0;
};

// The stored fields as a writer lays them out, with any anti-aliasing.
struct StoredRenderTexture
{
    // The one field a test varies. It is written directly, so it can hold a count such as 3 that
    // RenderTexture's setter refuses.
    int32_t antiAliasing = 1;
    // Serves writing only: the other values are locals set afresh on each call, so anything read
    // into them would be lost. Names and order must match what RenderTexture reads, because a
    // plain read has no type tree to find fields by name.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        EngineString name("Stored");
        int32_t width = 64, height = 64, depthFormat = 2, colorFormat = 0;
        bool mipMap = false, generateMips = true, sRGB = false;
        GLTextureSettings settings;
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(antiAliasing, "m_AntiAliasing");
        transfer.Transfer(depthFormat, "m_DepthFormat");
        transfer.Transfer(colorFormat, "m_ColorFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(generateMips, "m_GenerateMips");
        transfer.Transfer(sRGB, "m_SRGB");
        // Three one-byte flags come before this. The padding brings the stream back to an aligned
        // offset, and without it a reader that pads here would take the settings from shifted
        // bytes.
        transfer.Align();
        transfer.Transfer(settings, "m_TextureSettings");
    }
};

class RenderTextureTest : public TextureTest
{
protected:
    // The base fixture runs first because the caps are changed on top of what it sets up. Every
    // cap a test relies on is written here, so a test that alters one does not affect the next.
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        caps.hasMultiSample = true;
        caps.hasRenderToCubemap = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        // Bit n of a mask allows n samples. Bits 1, 2 and 4 give 2 + 4 + 16 = 22, so 1, 2 and 4
        // samples are allowed while 3 and 8 are not.
        for (uint32_t& mask : caps.msaaSampleMasks)
            mask = (1u << 1) | (1u << 2) | (1u << 4);
        for (uint32_t& mask : caps.msaaSampleMasksDepth)
            mask = (1u << 1) | (1u << 2) | (1u << 4);
        RenderTexture::CreateSurfaceRegistry();
        SetCameraServices(&m_Cameras);
    }
    // The order matters. Pooled textures go before their pool, the base fixture's teardown comes
    // next, and the surface registry outlasts both. The camera page is cleared last because
    // releasing or destroying a texture reports to it.
    void TearDown() override
    {
        // Only the pool tests create a pool, so it may be null here.
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseAll();
        TemporaryRenderTexturePool::Destroy();
        TextureTest::TearDown();
        RenderTexture::DestroySurfaceRegistry();
        SetCameraServices(nullptr);
    }

    // Returns a texture that has its defaults and size but has been neither awakened nor created,
    // so each test chooses those steps itself. The sizes are set before creation because the
    // setters refuse afterwards. A size of 0 is accepted silently and dealt with later by awake or
    // Create.
    RenderTexture& MakeRenderTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        texture->SetWidth(width);
        texture->SetHeight(height);
        // Listed with the fixture; a test that destroys its texture by hand must call Forget
        // first.
        m_Made.push_back(texture);
        return *texture;
    }

    FakeCameraPage m_Cameras;
};

TEST_F(RenderTextureTest, ANewTextureHasItsDefaultsAndCreatesOnlyWhenAsked)
{
    RenderTexture& texture = MakeRenderTexture(256, 256);
    EXPECT_EQ(texture.GetWrapMode(), 1);
    EXPECT_EQ(texture.GetDepthFormat(), 2);
    EXPECT_EQ(texture.GetAntiAliasing(), 1);
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_EQ(texture.GetShadowSamplingMode(), 2);
    EXPECT_FALSE(texture.IsCreated());
    // The depth identifier exists before any surface does, so it can be handed out ahead of
    // creation.
    EXPECT_NE(texture.GetDepthTextureID(), 0u);
    texture.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    EXPECT_FALSE(texture.IsCreated()); // lazy
    ASSERT_TRUE(texture.Create());
    EXPECT_NE(texture.GetColorSurface(), nullptr);
    EXPECT_NE(texture.GetDepthSurface(), nullptr);
    EXPECT_TRUE(texture.IsDepthSampled());
    // Both identifiers lead back to the same object, although the colour and depth surfaces each
    // carry their own.
    EXPECT_EQ(Texture::FindTextureByID(texture.GetTextureID()), &texture);
    EXPECT_EQ(Texture::FindTextureByID(texture.GetDepthTextureID()), &texture);
    EXPECT_EQ(texture.GetColorSurface()->textureID, texture.GetTextureID());
    EXPECT_EQ(texture.GetDepthSurface()->textureID, texture.GetDepthTextureID());
}

TEST_F(RenderTextureTest, CreationRefusesAndShrinksAsTheDeviceAllows)
{
    struct Case
    {
        const char* what;
        int32_t width, height, dimension;
        bool awake;
        bool created;
        int32_t createdWidth, createdHeight;
        const char* message; // null: no error
    };
    // Awake repairs what Create alone refuses: 0 x 0 becomes 1 x 1, and a 64 x 32 cube takes its
    // width for both sides. Past the 2048 limit, the 4096 square comes down to 2048 without a
    // message, while 3000 x 2000 is refused even after awake.
    const Case cases[] = {
        {"0 x 0", 0, 0, 2, false, false, 0, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
        {"0 x 0 after awake", 0, 0, 2, true, true, 1, 1, nullptr},
        {"100 x 100 cube", 100, 100, 4, false, false, 0, 0,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"64 x 32 cube after awake", 64, 32, 4, true, true, 64, 64, nullptr},
        {"4096 square beyond 2048", 4096, 4096, 2, true, true, 2048, 2048, nullptr},
        {"3000 x 2000 beyond 2048", 3000, 2000, 2, true, false, 0, 0, "RenderTexture.Create failed: requested size is too large."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        RenderTexture& texture = MakeRenderTexture(c.width, c.height);
        texture.SetDimension(c.dimension);
        // Without this step the raw sizes reach Create, which is how its own checks are made to
        // fire.
        if (c.awake)
            texture.AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(texture.Create(), c.created);
        EXPECT_EQ(texture.IsCreated(), c.created);
        if (c.created)
        {
            EXPECT_EQ(texture.GetWidth(), c.createdWidth);
            EXPECT_EQ(texture.GetHeight(), c.createdHeight);
        }
        // A refusal must log its message exactly once. A success must log nothing at all, so a
        // silent correction that began to warn would fail here.
        if (c.message != nullptr)
            EXPECT_EQ(log.Count(c.message, kLogTypeError), 1);
        else
            EXPECT_EQ(log.Size(), 0u) << (log.Size() != 0 ? log.Messages()[0] : "");
    }
}

TEST_F(RenderTextureTest, TheSampleSearchFollowsTheCapsMasks)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    struct Case
    {
        const char* what;
        int32_t stored; // anti-aliasing as read from a file
        int32_t dimension;
        bool bit3; // both masks allow 3 samples
        int32_t samples;
    };
    // With 1, 2 and 4 allowed, a request for 8 ends at 4, but on a cube it ends at 1. A request
    // for 3 without its bit ends at 1, not at 2, even though 2 is allowed.
    const Case cases[] = {
        {"8 with masks up to 4", 8, 2, false, 4},
        {"8 on a cube", 8, 4, false, 1},
        {"3 loaded, masks without 3", 3, 2, false, 1},
        {"3 loaded, masks with 3", 3, 2, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The caps outlive a single pass of the loop, so bit 3 is set or cleared explicitly each
        // time: 22 becomes 30 with it and returns to 22 without it.
        for (uint32_t& mask : caps.msaaSampleMasks)
            mask = c.bit3 ? mask | (1u << 3) : mask & ~(1u << 3);
        for (uint32_t& mask : caps.msaaSampleMasksDepth)
            mask = c.bit3 ? mask | (1u << 3) : mask & ~(1u << 3);
        StoredRenderTexture stored;
        stored.antiAliasing = c.stored;
        MemoryStream stream;
        stream.Write(stored);
        // The 1 x 1 size is a placeholder; the read replaces it with the stored 64 x 64.
        RenderTexture& texture = MakeRenderTexture(1, 1);
        stream.Read(texture);
        {
            // A loaded 3 is kept, though the setter refuses it.
            LogRecorder log;
            // The refusal must also leave the loaded value alone, or the last case could not end
            // with 3 samples.
            texture.SetAntiAliasing(3);
            EXPECT_EQ(log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)", kLogTypeError), 1);
        }
        texture.SetDimension(c.dimension);
        texture.AwakeAfterLoad(kDidLoadFromDisk);
        ASSERT_TRUE(texture.Create());
        EXPECT_EQ(texture.GetColorSurface()->samples, c.samples);
        EXPECT_EQ(texture.GetCreatedSamples(), c.samples);
    }
}

TEST_F(RenderTextureTest, SettersAreRefusedWhileCreatedAndAllowedAfterRelease)
{
    RenderTexture& texture = MakeRenderTexture(64, 64);
    texture.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    ASSERT_TRUE(texture.Create());
    {
        LogRecorder log;
        // Each of the nine setters is called once with a value other than the current one, so a
        // setter that went through would show in the getters below, and each must log its own
        // line.
        texture.SetWidth(32);
        texture.SetHeight(32);
        texture.SetColorFormat(2);
        texture.SetDepthFormat(0);
        texture.SetDimension(4);
        texture.SetVRUsage(1);
        texture.SetAntiAliasing(2);
        texture.SetAutoGenerateMips(false);
        texture.SetUseMipMap(true);
        EXPECT_EQ(texture.GetWidth(), 64);
        EXPECT_EQ(texture.GetHeight(), 64);
        EXPECT_EQ(texture.GetColorFormat(), 0);
        EXPECT_EQ(texture.GetDepthFormat(), 2);
        EXPECT_EQ(texture.GetDimension(), 2);
        for (const char* what : {"width", "height", "color format", "depth format", "dimension", "VR usage", "anti-aliasing",
                                 "mipmap generation", "mipmap mode"})
            EXPECT_EQ(log.Count(std::string("Setting ") + what + " of already created render texture is not supported!", kLogTypeError), 1)
                << what;
        // These values are out of range, and the range message appears even though the texture is
        // still created. They come after the counts above so that they cannot disturb them.
        texture.SetColorFormat(23);
        texture.SetDepthFormat(3);
        texture.SetDimension(7);
        EXPECT_EQ(log.Count("Invalid RenderTextureFormat!", kLogTypeError), 1);
        EXPECT_EQ(log.Count("Invalid DepthBufferFormat!", kLogTypeError), 1);
        EXPECT_EQ(
            log.Count("Setting unsupported RenderTexture dimension 7 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", kLogTypeError),
            1);
    }
    texture.Release();
    EXPECT_FALSE(texture.IsCreated());
    // A new recorder, opened after Release, so the empty log speaks for SetWidth alone.
    LogRecorder log;
    texture.SetWidth(32);
    EXPECT_EQ(texture.GetWidth(), 32);
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(RenderTextureTest, AwakeClampsDepthAndWrapModes)
{
    GetGraphicsCaps()->hasNativeDepthTexture = true;
    RenderTexture& depth = MakeRenderTexture(64, 64);
    // A depth-type colour format with depth format 0 contradicts itself. Create settles it by
    // raising the depth format to 1 and warning.
    depth.SetColorFormat(1);
    depth.SetDepthFormat(0);
    depth.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    {
        // Opened after awake, which shows that the warning comes from Create.
        LogRecorder log;
        ASSERT_TRUE(depth.Create());
        EXPECT_EQ(log.Count("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit "
                            "depth buffer.",
                            kLogTypeWarning),
                  1);
    }
    EXPECT_EQ(depth.GetDepthFormat(), 1);
    // Such a texture has no colour texture: its main identifier belongs to the depth surface, so
    // sampling the texture reads depth.
    EXPECT_EQ(depth.GetColorSurface()->textureID, 0u);
    EXPECT_EQ(depth.GetDepthSurface()->textureID, depth.GetTextureID());

    // Neither 100 nor 60 is a power of two, so awake turns wrap mode 0 into 1. The texel size is
    // one over each side.
    RenderTexture& npot = MakeRenderTexture(100, 60);
    npot.GetSettings().m_WrapMode = 0;
    npot.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    EXPECT_EQ(npot.GetWrapMode(), 1);
    EXPECT_EQ(npot.GetTexelSize(), Vector2f(1.0f / 100.0f, 1.0f / 60.0f));
}

TEST_F(RenderTextureTest, MemoryIsCountedWhileCreated)
{
    // A reference, so later reads see the running total; the starting value is copied because
    // other textures may already be counted.
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    const int64_t before = stats.renderTextureBytes;
    RenderTexture& texture = MakeRenderTexture(64, 32);
    texture.SetAntiAliasing(2);
    texture.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    ASSERT_TRUE(texture.Create());
    // 4 colour bytes and 4 depth bytes per pixel, twice for two samples.
    EXPECT_EQ(stats.renderTextureBytes - before, (64 * 32 * 4 + 64 * 32 * 4) * 2);
    // The third argument multiplies only the colour bytes: 64 pixels x 16 x 3 = 3072, plus 64 x 2
    // = 128 for depth, makes 3200.
    EXPECT_EQ(RenderTexture::CalculateMemorySize(8, 8, 3, 11, 1, 5, false), 8 * 8 * 16 * 3 + 8 * 8 * 2);
    // Six cube faces take 64 x 4 x 6 = 1536 bytes, and the mip chain adds a third, 512, for 2048
    // in all.
    EXPECT_EQ(RenderTexture::CalculateMemorySize(8, 8, 1, 0, 0, 4, true), 8 * 8 * 4 * 6 + 8 * 8 * 4 * 6 / 3);
    texture.Release();
    // Release must take off exactly what Create added, or the statistic would drift with each
    // cycle.
    EXPECT_EQ(stats.renderTextureBytes, before);
}

TEST_F(RenderTextureTest, BindingMakesTheTextureActiveAndReleasingItBindsTheBackBuffer)
{
    RenderTexture& texture = MakeRenderTexture(64, 32);
    texture.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    RenderTexture::SetActive(&texture); // creates on first use
    ASSERT_TRUE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), texture.GetColorSurface());
    // The projection is inverted while a texture is the target and must be restored with the back
    // buffer, as checked after the release.
    EXPECT_TRUE(m_Device->GetInvertProjectionMatrix());

    LogRecorder log;
    // Releasing the active texture is reported as an error but still carried out: the active
    // pointer is cleared and the back buffer bound, so no released surface stays bound.
    texture.Release();
    EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!", kLogTypeError), 1);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(m_Device->GetInvertProjectionMatrix());
    EXPECT_EQ(m_Cameras.buffersReleased, 2);

    // ReleaseAll returns every listed texture; the next binding creates it again.
    RenderTexture::SetActive(&texture);
    ASSERT_TRUE(texture.IsCreated());
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    RenderTexture::SetActive(&texture);
    EXPECT_TRUE(texture.IsCreated());
    // Unbound before teardown, since releasing an active texture logs an error.
    RenderTexture::SetActive(nullptr);
}

TEST_F(RenderTextureTest, GrabRectanglesAreClampedToTheTexture)
{
    struct Case
    {
        int32_t x, y, width, height;
        int32_t ex, ey, ewidth, eheight;
    };
    // Cutting a negative origin also shortens the side: x = -10 with width 100 becomes x = 0 with
    // width 90, and y = -3 with height 10 leaves 7. An oversized rectangle stops at the texture's
    // 128 x 64.
    const Case cases[] = {
        {-10, 0, 100, 16, 0, 0, 90, 16},
        {4, -3, 10, 10, 4, 0, 10, 7},
        {0, 0, 500, 500, 0, 0, 128, 64},
    };
    for (const Case& c : cases)
    {
        // The clamp changes its arguments in place, so the case is copied first.
        int32_t x = c.x, y = c.y, width = c.width, height = c.height;
        RenderTexture::ClampGrabRect(x, y, width, height, 128, 64);
        EXPECT_EQ((std::vector<int32_t>{x, y, width, height}), (std::vector<int32_t>{c.ex, c.ey, c.ewidth, c.eheight}));
    }
    RenderTexture& texture = MakeRenderTexture(128, 64);
    texture.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    const int32_t grabs = m_Device->GetFrameStats().grabCount;
    // Grabbing into a texture not yet created creates it, and the clamped rectangle still counts
    // as one grab.
    texture.GrabPixels(-10, 0, 100, 16);
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(m_Device->GetFrameStats().grabCount, grabs + 1);
}

TEST_F(RenderTextureTest, TheStoredFormRoundTripsAndDestructionTellsTheCameras)
{
    RenderTexture& source = MakeRenderTexture(96, 48);
    source.SetName("Target");
    // Anti-aliasing 4, depth format 1 and colour format 2 all differ from the defaults 1, 2 and 0,
    // so a field lost on the way shows up.
    source.SetAntiAliasing(4);
    source.SetDepthFormat(1);
    source.SetColorFormat(2);
    source.SetUseMipMap(true);
    source.GetSettings().m_FilterMode = 2;
    MemoryStream stream;
    stream.Write(source);
    RenderTexture& plain = MakeRenderTexture(1, 1);
    stream.Read(plain);
    RenderTexture& converted = MakeRenderTexture(1, 1);
    TypeTree tree;
    {
        // The tree describes the layout the source writes. The second read goes through it, while
        // the first relies on field order alone; both must give the same result.
        TypeTreeBuildTransfer transfer(tree, 0, &source, sizeof(RenderTexture));
        transfer.BeginTransfer("Base", "RenderTexture", nullptr, 0);
        source.Transfer(transfer);
        transfer.EndTransfer();
    }
    stream.ConvertingRead(converted, tree);
    for (RenderTexture* read : {&plain, &converted})
    {
        EXPECT_STREQ(read->GetName(), "Target");
        EXPECT_EQ(read->GetWidth(), 96);
        EXPECT_EQ(read->GetHeight(), 48);
        EXPECT_EQ(read->GetAntiAliasing(), 4);
        EXPECT_EQ(read->GetDepthFormat(), 1);
        EXPECT_EQ(read->GetColorFormat(), 2);
        EXPECT_TRUE(read->GetUseMipMap());
        EXPECT_EQ(read->GetFilterMode(), 2);
    }
    plain.AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_TRUE(plain.Create());
    // Taken after Create and just before destruction, so the drop of one below belongs to this
    // texture.
    const int32_t listed = RenderTexture::GetListedCount();
    // Must come before the destruction, so that the fixture is not left with a pointer to a dead
    // object.
    Forget(plain);
    DestroySingleObject(&plain);
    EXPECT_EQ(m_Cameras.texturesReleased, 1);
    EXPECT_EQ(RenderTexture::GetListedCount(), listed - 1);
}

class RenderTexturePoolTest : public RenderTextureTest
{
protected:
    // The pool comes after the base setup, which provides the caps and camera page it works with.
    // The inherited TearDown empties and destroys it.
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        TemporaryRenderTexturePool::Create();
    }
    RenderTexturePool& Pool() { return *GetRenderTexturePool(); }
    // Fixes the depth format at 2 and the colour format at 0, so requests differ only in the
    // arguments shown and a reuse or a miss can be traced to them.
    RenderTexture* Get(int32_t width, int32_t height, uint32_t flags = 0, int32_t antiAliasing = 1, int32_t colorSpaceMode = 0)
    {
        return Pool().GetTempBuffer(width, height, 2, 0, flags, colorSpaceMode, 0, antiAliasing);
    }
};

TEST_F(RenderTexturePoolTest, ReleasedTexturesComeBackOldestFirst)
{
    RenderTexture* first = Get(128, 128);
    RenderTexture* second = Get(128, 128);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsCreated());
    // The counter in the name starts at 1 because each test gets a new pool.
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 128x128");
    EXPECT_EQ(first->GetHideFlags(), 61u);
    // Both textures fit the same request, so only the order of release can decide which returns
    // first.
    Pool().ReleaseTempBuffer(first);
    Pool().ReleaseTempBuffer(second);
    EXPECT_EQ(Get(128, 128), first);
    EXPECT_EQ(Get(128, 128), second);

    LogRecorder log;
    Pool().ReleaseTempBuffer(first);
    // The first call put the texture back among the free ones, so this second one is refused with
    // an error and cannot list it twice.
    Pool().ReleaseTempBuffer(first);
    EXPECT_EQ(log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer", kLogTypeError), 1);
    Pool().ReleaseTempBuffer(nullptr);
}

TEST_F(RenderTexturePoolTest, CameraRelativeSizesAndRefusals)
{
    EXPECT_EQ(Get(-2, -2), nullptr); // no current camera
    m_Cameras.hasCamera = true;
    m_Cameras.width = 1024;
    m_Cameras.height = 768;
    struct Case
    {
        int32_t width, height;
        uint32_t flags;
        int32_t antiAliasing;
        int32_t ewidth, eheight; // 0: null
    };
    // A size of -2 divides the camera's: 1024 / 2 = 512 and 768 / 2 = 384. A height of 0 takes the
    // full camera size and ignores the width of 512. Refused are 3 samples, a camera-relative cube
    // and a cube with unequal sides.
    const Case cases[] = {
        {-2, -2, 0, 1, 512, 384},
        {512, 0, 0, 1, 1024, 768},
        {64, 64, 0, 3, 0, 0},
        {-2, -2, RenderTexturePool::kCube, 1, 0, 0},
        {64, 32, RenderTexturePool::kCube, 1, 0, 0},
        {64, 64, RenderTexturePool::kCube, 1, 64, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " flags " << c.flags);
        RenderTexture* texture = Get(c.width, c.height, c.flags, c.antiAliasing);
        if (c.ewidth == 0)
        {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.ewidth);
        EXPECT_EQ(texture->GetHeight(), c.eheight);
    }
}

TEST_F(RenderTexturePoolTest, FreeTexturesLiveFifteenFramesAndGoAtSixteen)
{
    RenderTexture* kept = Get(64, 64);
    RenderTexture* dropped = Get(32, 32);
    // Identifiers are kept because the pointers dangle once the pool collects the textures;
    // looking up a dead identifier gives null.
    const InstanceID keptID = kept->GetInstanceID();
    const InstanceID droppedID = dropped->GetInstanceID();
    Pool().ReleaseTempBuffer(dropped);
    Pool().GarbageCollect(15);
    Pool().ReleaseTempBuffer(kept);
    // Fifteen more passes. With the one before kept was released, dropped has seen 16 and kept 15;
    // a texture goes only once its count exceeds the limit of 15.
    for (int32_t frame = 2; frame <= 16; ++frame)
        Pool().GarbageCollect(15);
    // dropped is 16 frames free, kept 15.
    EXPECT_EQ(Object::IDToPointer(droppedID), nullptr);
    EXPECT_NE(Object::IDToPointer(keptID), nullptr);
    // With a limit of 0, a texture that has been free for any pass goes at once.
    Pool().GarbageCollect(0);
    EXPECT_EQ(Object::IDToPointer(keptID), nullptr);
    EXPECT_EQ(Pool().GetFreeCount(), 0);
}

TEST_F(RenderTexturePoolTest, SRGBModesDifferOnlyInLinearSpaceAndTransientTexturesDiscardOnReuse)
{
    RenderTexture* gammaA = Get(16, 16, 0, 1, 0);
    Pool().ReleaseTempBuffer(gammaA);
    EXPECT_EQ(Get(16, 16, 0, 1, 1), gammaA); // sRGB false for both in gamma space

    // The 16 x 8 size keeps this request apart from the 16 x 16 texture above.
    RenderTexture* transient = Get(16, 8, RenderTexturePool::kContentsNotNeeded);
    ASSERT_NE(transient, nullptr);
    // With this flag the pool hands the texture out uncreated, unlike a plain request, so the test
    // creates it itself to have surfaces whose contents can be discarded.
    EXPECT_FALSE(transient->IsCreated());
    ASSERT_TRUE(transient->Create());
    Pool().ReleaseTempBuffer(transient);
    // The device's count keeps growing, so the two discards of the reuse are measured against this
    // starting value.
    const int64_t discards = m_Device->GetCallCount(GfxDeviceCall::DiscardContents);
    EXPECT_EQ(Get(16, 8, RenderTexturePool::kContentsNotNeeded), transient);
    EXPECT_EQ(m_Device->GetCallCount(GfxDeviceCall::DiscardContents), discards + 2);
    EXPECT_TRUE(transient->IsTransientContents());
}
} // namespace
