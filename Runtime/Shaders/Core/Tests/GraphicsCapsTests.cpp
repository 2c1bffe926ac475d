/*
 * Checks the graphics capability record: when it exists, what a fresh one holds, and how its
 * start-up check, pre-pass decision and string release behave. The lifetime test uses the global
 * record and so depends on running before anything else fills the registry. The other tests build
 * records of their own and set just the fields that the checked method reads. Colour space and the
 * change callback are global, so each test that touches them puts them back.
 */
#include "Runtime/Shaders/Core/GraphicsCaps.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// Reports one colour space for its whole life, so a test can choose the space that
// CheckLinearRenderingSupport sees.
class FixedColorSpace : public IActiveColorSpaceSource
{
public:
    explicit FixedColorSpace(int32_t space) : m_Space(space) {}
    int32_t GetActiveColorSpace() const override { return m_Space; }

private:
    int32_t m_Space;
};

// Sets the colour space for one scope.
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(int32_t space) : m_Source(space) { SetActiveColorSpaceSource(&m_Source); }
    // Runs before m_Source is destroyed, so the global pointer does not outlive its target. It
    // sets null rather than the earlier source, so these scopes must not be nested.
    ~ScopedColorSpace() { SetActiveColorSpaceSource(nullptr); }

private:
    FixedColorSpace m_Source;
};

// Not reset between uses; tests compare it with a value read just before the call.
int s_CapsChangedCount = 0;
void CountCapsChanged()
{
    ++s_CapsChangedCount;
}

// Runs first in this program (gtest keeps declaration order): nothing has run
// the registry yet.
TEST(GraphicsCapsLifetimeTest, RecordExistsOnlyBetweenInitializeAllAndCleanupAll)
{
    // Asking before start-up gives null, so callers that may run this early have to check.
    EXPECT_EQ(GetGraphicsCaps(), nullptr);
    EXPECT_STREQ(GetGraphicsCapsHolder().firstName, "GraphicsCaps");
    EXPECT_STREQ(GetGraphicsCapsHolder().secondName, "gGraphicsCaps");
    EXPECT_EQ(GetGraphicsCapsHolder().label, MemLabel::GfxDevice);
    InitCleanupRegistry::InitializeAll();
    GraphicsCaps* caps = GetGraphicsCaps();
    ASSERT_NE(caps, nullptr);

    // A second CreateIfMissing keeps the record and its values.
    caps->maxTextureSize = 4096;
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    EXPECT_EQ(GetGraphicsCaps(), caps);
    EXPECT_EQ(GetGraphicsCaps()->maxTextureSize, 4096);

    // Too long for the inline buffer, so CleanupAll has to tear down a record whose string holds
    // memory of its own.
    caps->rendererString = "a renderer name longer than the inline buffer";
    InitCleanupRegistry::CleanupAll();
    EXPECT_EQ(GetGraphicsCaps(), nullptr);
    ReleaseGraphicsCapsStrings(); // no record: nothing to release
}

TEST(GraphicsCapsHolderTest, NamesKeepAtMost31CharactersAndModeZeroCreatesAtOnce)
{
    static GraphicsCapsHolder holder;
    const std::string forty(40, 'n');
    // The 40 characters are cut to 31, a null second name is stored as an empty string, and the
    // mode 0 in fourth place makes the record exist on return.
    GraphicsCapsHolder::Initialize(holder, forty.c_str(), nullptr, 0, 5);
    EXPECT_EQ(std::string(holder.firstName), forty.substr(0, 31));
    EXPECT_STREQ(holder.secondName, "");
    ASSERT_NE(holder.record, nullptr);
    GraphicsCapsHolder::Destroy(holder);
    EXPECT_EQ(holder.record, nullptr);
    GraphicsCapsHolder::Destroy(holder); // a second destroy finds nothing
}

TEST(GraphicsCapsTest, FreshRecordHasTheDefaults)
{
    const GraphicsCaps caps;
    for (int32_t format = 0; format < kRenderTextureFormatCount; ++format)
    {
        // Two formats start out as supported, while random write starts true for all of them, so a
        // device has to switch off what it lacks.
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 7 || format == 9) << format;
        EXPECT_TRUE(caps.supportsRandomWriteRenderTextureFormat[format]) << format;
        EXPECT_EQ(caps.msaaSampleMasks[format], 0xFFFFFFFFu) << format;
        EXPECT_EQ(caps.msaaSampleMasksSRGB[format], 0xFFFFFFFFu) << format;
    }
    for (bool supported : caps.supportsTextureFormat)
        EXPECT_FALSE(supported);
    EXPECT_EQ(caps.shaderCaps, 20);
    EXPECT_EQ(caps.activeTier, 2);
    EXPECT_EQ(caps.defaultVertexChannels, 4u);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxTexImageUnits, 8);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.hasNativeShadowMap);
    EXPECT_TRUE(caps.clearHonoursViewport);
    EXPECT_FALSE(caps.hasSRGBReadWrite);
    EXPECT_TRUE(caps.gles.isPowerVR);
    EXPECT_EQ(caps.gles.supportedProgramTypeCount, 0);
}

TEST(GraphicsCapsTest, StartUpCheckTable)
{
    // One row holds the inputs of the check and its message; an empty message means that the
    // device passes. The label only serves failure output.
    struct Case
    {
        const char* label;
        int32_t colorSpace;
        bool sRGB;
        int32_t renderer;
        int32_t apiLevel;
        int32_t major;
        int32_t minor;
        const char* expected;
    };
    // Rows sit on both sides of each limit: level 2 fails at 2.9 and passes at 3.0, level 3 fails
    // at 3.0 and passes at 3.1. Version 0.0 gets a message of its own without a version number.
    // The renderer matters too: 16 passes at 0.0 although its level is 2.
    const Case cases[] = {
        {"linear without sRGB", kLinearColorSpace, false, 16, 0, 0, 0, "Your GPU (gpu) or driver doesn't support linear rendering"},
        {"linear without sRGB, null device", kLinearColorSpace, false, 4, 0, 0, 0, ""},
        {"linear with sRGB", kLinearColorSpace, true, 16, 0, 0, 0, ""},
        {"gamma without sRGB", kGammaColorSpace, false, 16, 0, 0, 0, ""},
        {"level 2 at 0.0", kGammaColorSpace, false, 11, 2, 0, 0, "Your GPU (gpu) or driver doesn't support OpenGL ES 3"},
        {"level 2 at 2.9", kGammaColorSpace, false, 11, 2, 2, 9,
         "OpenGL ES 3.0 is required. Your GPU (gpu) or OpenGL ES drivers only supports OpenGL 2.9"},
        {"level 2 at 3.0", kGammaColorSpace, false, 11, 2, 3, 0, ""},
        {"level 3 at 3.0", kGammaColorSpace, false, 8, 3, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (gpu) or OpenGL ES drivers only supports OpenGL 3.0"},
        {"level 3 at 3.1", kGammaColorSpace, false, 8, 3, 3, 1, ""},
        {"level 1 at 1.9", kGammaColorSpace, false, 8, 1, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (gpu) or OpenGL ES drivers only supports OpenGL 1.9"},
        {"desktop at 3.0", kGammaColorSpace, false, 17, 5, 3, 0,
         "OpenGL 3.2 is required. Your GPU (gpu) or OpenGL drivers only supports OpenGL 3.0"},
        {"metal ignores versions", kGammaColorSpace, false, 16, 2, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Made per row, so the global source is cleared before the next row sets its own.
        ScopedColorSpace space(c.colorSpace);
        GraphicsCaps caps;
        // This text is what appears between the brackets in the expected messages.
        caps.rendererString = "gpu";
        caps.hasSRGBReadWrite = c.sRGB;
        caps.gles.apiLevel = c.apiLevel;
        caps.gles.majorVersion = c.major;
        caps.gles.minorVersion = c.minor;
        EXPECT_EQ(std::string(caps.CheckLinearRenderingSupport(c.renderer).c_str()), c.expected) << c.label;
    }
}

TEST(GraphicsCapsTest, PrePassNeedsLevel30DepthAndEnoughMemoryAndNotifiesListeners)
{
    struct Case
    {
        uint32_t memoryMB;
        int32_t shaderCaps;
        bool depth;
        bool expected;
    };
    // 449 fails and 450 passes, so the limit itself is enough; 0 passes as well, so it does not
    // count as too little. The last two rows each miss one other condition with enough memory.
    const Case cases[] = {
        {449, 30, true, false}, {450, 30, true, true}, {0, 30, true, true}, {450, 29, true, false}, {450, 30, false, false},
    };
    GetGlobalCallbacks().graphicsCapsChanged.Register(&CountCapsChanged);
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.shaderCaps = c.shaderCaps;
        caps.supportsRenderTextureFormat[1] = c.depth;
        // Set to true so that the false checked below must come from the call.
        caps.hasDeferredShading = true;
        const int before = s_CapsChangedCount;
        caps.UpdateInstancingSupport(c.memoryMB);
        EXPECT_EQ(caps.hasPrePassRenderLoop, c.expected) << c.memoryMB << " " << c.shaderCaps;
        EXPECT_FALSE(caps.hasDeferredShading);
        // One notification per call, also when the pre-pass loop turns out unsupported.
        EXPECT_EQ(s_CapsChangedCount, before + 1);
    }
    // The callback list is global; left registered, the counter would keep running in later tests.
    GetGlobalCallbacks().graphicsCapsChanged.Unregister(&CountCapsChanged);
}

TEST(GraphicsCapsTest, ReleaseStringsEmptiesAllFive)
{
    GraphicsCaps caps;
    // The temporary string lives until the end of this statement, so its pointer stays valid
    // through all five assignments.
    caps.rendererString = caps.vendorString = caps.driverVersionString = caps.fixedVersionString = caps.driverLibraryString =
        std::string(64, 'x').c_str();
    caps.ReleaseStrings();
    EXPECT_TRUE(caps.rendererString.empty() && caps.vendorString.empty() && caps.driverVersionString.empty() &&
                caps.fixedVersionString.empty() && caps.driverLibraryString.empty());
    // A capacity below 64 shows that the memory was given back, not just that the length was set
    // to 0.
    EXPECT_LT(caps.rendererString.capacity(), 64u);
}
} // namespace
