// Grab passes on the OpenGL ES device over Mesa: where the textures come
// from and go back to, when a copy happens, their size and rectangle, and
// what a grab does without a current camera.
#include <gtest/gtest.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
const ::testing::Environment* const s_GrabPassEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

class GrabPassTest : public grab_testing::GrabPassGles
{
protected:
    void SetUp() override
    {
        grab_testing::GrabPassGles::SetUp();
        DrawBackground();
    }
    void TearDown() override
    {
        m_Gles.EndFrameReadingPixels();
        grab_testing::GrabPassGles::TearDown();
    }
    // The texture the sheet binds under the name, or 0.
    static int32_t BoundIn(const ShaderPropertySheet& sheet, int32_t name)
    {
        const int32_t offset = sheet.FindTextureProperty(name);
        return offset >= 0 ? sheet.GetTextureAtOffset(offset).textureID : 0;
    }
    int32_t Bound(int32_t name) const { return BoundIn(m_Context.properties, name); }
};

TEST_F(GrabPassTest, DefaultNameGrabsOnEveryDirectApplication)
{
    Quenlar::Pass& grab = Grab(nullptr);
    const int32_t before = Grabs();
    Apply(grab, m_NoProperties);
    const int32_t first = Bound(GetDefaultGrabTextureName());
    EXPECT_NE(first, 0);
    EXPECT_EQ(Pool().GetTakenCount(), 1);
    Apply(grab, m_NoProperties);
    EXPECT_EQ(Grabs() - before, 2);
    EXPECT_EQ(Pool().GetTakenCount(), 1) << "the first texture went back before the second grab";
    EXPECT_EQ(GetGrabPassTextureCount(), 1);
}

// A pass that names "_GrabTexture" itself is a named grab: one copy per camera.
TEST_F(GrabPassTest, NamedGrabsCopyOncePerCamera)
{
    struct Case
    {
        const char* name;
        int32_t copies;
    };
    const Case cases[] = {{"_GrabTexture", 1}, {"_Behind", 1}, {nullptr, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "-1");
        Quenlar::Pass& grab = Grab(c.name);
        const int32_t before = Grabs();
        for (int32_t object = 0; object < 3; ++object)
            Apply(grab, m_NoProperties);
        EXPECT_EQ(Grabs() - before, c.copies);
        ReleaseGrabPassTextures();
        EXPECT_EQ(Pool().GetTakenCount(), 0);
    }
}

// Used directly first, the loop finds the camera's texture filled: no second
// copy, and the loop binds it.
TEST_F(GrabPassTest, ANamedGrabUsedDirectlyThenInALoopCopiesOnce)
{
    Quenlar::Pass& grab = Grab("_Behind");
    const int32_t name = grab.m_GrabTextureName;
    const int32_t before = Grabs();
    Apply(grab, m_NoProperties);
    const int32_t direct = Bound(name);
    GrabPassTextureCache cache(MemLabel::Renderer);
    ASSERT_TRUE(cache.Prepare(grab, *m_Camera));
    ASSERT_NE(cache.Find(name), nullptr);
    EXPECT_EQ(cache.Find(name)->flags, GrabPassTextureCache::kFilled);
    m_Context.properties.Clear(false);
    Apply(grab, m_NoProperties, &cache);
    EXPECT_EQ(Grabs() - before, 1);
    EXPECT_EQ(Bound(name), direct);
    EXPECT_EQ(BoundIn(GetDefaultPassContext().properties, name), direct) << "preparing binds it globally";
}

// A named texture made by one loop's preparation and bound by a later loop of
// the same camera before any copy is bound without one (its content is not
// defined).
TEST_F(GrabPassTest, ALaterLoopBindsAPreparedNamedGrabWithoutACopy)
{
    Quenlar::Pass& grab = Grab("_Behind");
    const int32_t before = Grabs();
    int32_t prepared = 0;
    {
        GrabPassTextureCache first(MemLabel::Renderer);
        ASSERT_TRUE(first.Prepare(grab, *m_Camera));
        prepared = BoundIn(GetDefaultPassContext().properties, grab.m_GrabTextureName);
    }
    GrabPassTextureCache second(MemLabel::Renderer);
    ASSERT_TRUE(second.Prepare(grab, *m_Camera));
    Apply(grab, m_NoProperties, &second);
    EXPECT_EQ(Grabs(), before);
    EXPECT_EQ(Bound(grab.m_GrabTextureName), prepared);
}

// The texture takes the active render texture's size whatever the camera's.
TEST_F(GrabPassTest, AnActiveRenderTextureSizesTheGrab)
{
    RenderTexture* target = Pool().GetTempBuffer(512, 256, 0, 7, 0, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->Create());
    RenderTexture::SetActive(target);
    int32_t rect[4];
    GetGrabPassRect(*m_Camera, rect);
    EXPECT_EQ(rect[2], 512);
    EXPECT_EQ(rect[3], 256);
    bool existed = true;
    RenderTexture* grab = GetGrabPassTexture(*m_Camera, QuenlarTesting::PropertyID("_Behind"), false, true, existed);
    ASSERT_NE(grab, nullptr);
    EXPECT_FALSE(existed);
    EXPECT_EQ(grab->GetWidth(), 512);
    EXPECT_EQ(grab->GetHeight(), 256);
    EXPECT_EQ(grab->GetName(), std::string("GrabPass Temp"));
    EXPECT_EQ(grab->GetFilterMode(), 1);
    RenderTexture::SetActive(nullptr);
    Pool().ReleaseTempBuffer(target);
    // Without one, the camera's pixel rect.
    GetGrabPassRect(*m_Camera, rect);
    EXPECT_EQ(rect[2], grab_testing::kSide);
    EXPECT_EQ(rect[3], grab_testing::kSide);
}

TEST_F(GrabPassTest, RectanglesAreClippedToTheTexture)
{
    struct Case
    {
        int32_t in[4];
        int32_t out[4];
    };
    const Case cases[] = {
        {{-10, 0, 100, 64}, {0, 0, 90, 64}},
        {{0, -4, 32, 16}, {0, 0, 32, 12}},
        {{8, 8, 200, 300}, {8, 8, 100, 64}},
    };
    for (const Case& c : cases)
    {
        int32_t rect[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ClipGrabPassRect(rect, 100, 64);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(rect[i], c.out[i]) << "field " << i << " of " << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3];
    }
}

TEST_F(GrabPassTest, NoCurrentCameraBindsNothing)
{
    GetRenderManager().SetCurrentCamera(nullptr);
    const int32_t before = Grabs();
    for (const char* name : {static_cast<const char*>(nullptr), "_Behind"})
    {
        Quenlar::Pass& grab = Grab(name);
        Apply(grab, m_NoProperties);
        EXPECT_EQ(Bound(grab.m_GrabTextureName == -1 ? GetDefaultGrabTextureName() : grab.m_GrabTextureName), 0);
    }
    EXPECT_EQ(Grabs(), before);
    EXPECT_EQ(Pool().GetTakenCount(), 0);
}

// Shutdown forgets the textures without giving them back (the pool goes too).
TEST_F(GrabPassTest, ForgettingLeavesThePoolAlone)
{
    Apply(Grab("_Behind"), m_NoProperties);
    EXPECT_EQ(GetGrabPassTextureCount(), 1);
    GetShaderAssetServices().ForgetGrabPassTextures();
    EXPECT_EQ(GetGrabPassTextureCount(), 0);
    EXPECT_EQ(Pool().GetTakenCount(), 1);
}
} // namespace
