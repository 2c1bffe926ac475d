// The image-filter chains and the blit on the OpenGL ES device over Mesa:
// native test filters that record what they are handed, the temporaries of
// the render-texture pool, and blits through the baked test shaders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Common/SettingsTestMaterials.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// One side length serves both the device's surface and the test textures.
constexpr int32_t kFiltersSide = 128;

// One filter call as seen from inside the callback. The pointers serve only for comparison: a
// temporary may be back in the pool when the test looks at them, which is why the format is copied
// during the call.
struct FilterCall
{
    int32_t filter;
    Object* source;
    Object* destination;
    // -1 when the destination was null.
    int32_t destinationFormat;
};
// File-wide because the callbacks are plain functions with no place for test state; SetUp clears
// it so that counts start at zero.
std::vector<FilterCall> s_Calls;
// Lets SelfRemovingFilter reach the camera; set in SetUp and reset in TearDown.
Camera* s_Camera = nullptr;

void Record(int32_t filter, Object* source, Object* destination)
{
    // The cast is unchecked, so a filter may be handed only a render texture or null as its
    // destination.
    const auto* target = static_cast<RenderTexture*>(destination);
    s_Calls.push_back({filter, source, destination, target != nullptr ? target->GetColorFormat() : -1});
}
// The first argument to Record identifies the filter in s_Calls: 0, 1 and 2 for A, B and C, and 3
// for the self-removing one.
void FilterA(MonoBehaviour&, Object* source, Object* destination)
{
    Record(0, source, destination);
}
void FilterB(MonoBehaviour&, Object* source, Object* destination)
{
    Record(1, source, destination);
}
void FilterC(MonoBehaviour&, Object* source, Object* destination)
{
    Record(2, source, destination);
}
// Removes itself from the camera during its call.
void SelfRemovingFilter(MonoBehaviour& behaviour, Object* source, Object* destination)
{
    // Recorded before the removal, so the call counts whatever the removal does to the list.
    Record(3, source, destination);
    // The value repeats the behaviour, callback and flags that AddFilter stores by default, so it
    // describes the same entry.
    s_Camera->RemoveImageFilter(ImageFilter{&behaviour, &SelfRemovingFilter, false, false});
}

// Answers the blit shaders' names with the test shaders.
class BlitShaderHooks : public ShaderAssetHooks
{
public:
    // Not owned: LoadShader puts the shaders into the fixture's list. Until a test sets them, both
    // names resolve to null, like an unknown name.
    Shader* copy = nullptr;
    Shader* copyDepth = nullptr;
    Shader* FindShaderByName(const char* name) override
    {
        // Building a std::string compares the text rather than the pointer, and needs a non-null
        // name.
        if (std::string(name) == "Hidden/BlitCopy")
            return copy;
        if (std::string(name) == "Hidden/BlitCopyDepth")
            return copyDepth;
        return nullptr;
    }
};

class ImageFiltersGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this assertion fails, gtest skips the test body but still runs TearDown, which is why
        // m_Behaviour is checked there before it is destroyed.
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kFiltersSide)) << m_Gles.Shell().GetLastError();
        RenderTexture::CreateSurfaceRegistry();
        // The texture page, camera page and pool are put in only when missing, and TearDown leaves
        // them in place for the tests that follow.
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
        if (IsDefaultCameraServices())
            SetCameraServices(&GetCameraPage());
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        GameObject& gameObject = *CreateGameObjectWithName("FilterCamera");
        // The ID is kept instead of the pointer, so TearDown can ask whether the object still
        // exists.
        m_Made.push_back(gameObject.GetInstanceID());
        m_Camera = static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        s_Camera = m_Camera;
        GetRenderManager().SetCurrentCamera(m_Camera);
        // The filters need a behaviour to be called with; it is attached to no game object, so
        // TearDown destroys it separately.
        m_Behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        s_Calls.clear();
        // The missing-support error is logged once and then held back, so without this reset an
        // earlier test could silence it.
        ImageFilters::ResetImageFilterErrorForTests();
    }
    void TearDown() override
    {
        // Nothing that is destroyed below may still be the active target or the current camera.
        RenderTexture::SetActive(nullptr);
        GetRenderManager().SetCurrentCamera(nullptr);
        // A test's hooks are a local of its body, so the global pointer is cleared before the
        // steps below.
        SetShaderAssetHooks(nullptr);
        // The blit materials may use shaders from m_Objects, so they go first. Unloading also
        // makes the next test look the shaders up again instead of reusing these.
        ImageFilters::UnloadBlitMaterials();
        // Newest first, and an object that has already gone with another is skipped by the lookup.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        // Runs from the front, where materials and textures were inserted, so a material is
        // destroyed before the shader it was made from.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        if (m_Behaviour != nullptr)
            DestroySingleObject(m_Behaviour);
        // The pool gives up its textures while the surface registry they were created under still
        // exists.
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
        s_Camera = nullptr;
    }
    Shader* LoadShader(const char* name) { return LoadOwnedTestShader(KORVA_SETTINGS_SHADER_FILE, name, m_Objects); }
    // The defaults are applied first so they cannot overwrite the size and format, and
    // AwakeAfterLoad runs last, when both are final. The fixture owns the result.
    RenderTexture& MakeTexture(int32_t colorFormat)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        texture->SetWidth(kFiltersSide);
        texture->SetHeight(kFiltersSide);
        texture->SetColorFormat(colorFormat);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Objects.insert(m_Objects.begin(), texture);
        return *texture;
    }
    // All filters share the one behaviour, so the recorded number, not the behaviour, tells them
    // apart.
    void AddFilter(ImageFilterCallback callback, bool transformsToLDR = false, bool afterOpaque = false)
    {
        m_Camera->AddImageFilter(ImageFilter{m_Behaviour, callback, transformsToLDR, afterOpaque});
    }
    CameraRenderLoop& Filters() { return m_Camera->GetRenderLoop(); }
    // A running total from the device's frame statistics; tests take it before an operation and
    // check the difference.
    int32_t Draws() { return m_Gles.Device().GetFrameStats().drawCalls; }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    Camera* m_Camera = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<InstanceID> m_Made;
};

TEST_F(ImageFiltersGles, AnInvalidPassLogsAndDrawsNothing)
{
    Shader* shader = LoadShader("Test/TwoPasses");
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), material);
    // The name is part of the expected log message.
    material->SetName("Two");
    RenderTexture& destination = MakeTexture(RenderTexture::kFormatDefault);
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    LogCapture capture;
    const int32_t before = Draws();
    // The shader has passes 0 and 1, so 3 is out of range and must be refused before anything is
    // drawn.
    ImageFilters::BlitWithMaterial(GetDefaultPassContext(), nullptr, &destination, *material, 3, ImageFilters::kBlitBindDestination, -1,
                                   scale, offset);
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(LogCapture::Count("Invalid pass number (3) for Graphics.Blit (Material \"Two\" with 2 passes)"), 1);
    // Pass -1 asks for all passes, so the total rises by 2, and the single pass 1 below brings it
    // to 3.
    ImageFilters::BlitWithMaterial(GetDefaultPassContext(), nullptr, &destination, *material, -1, ImageFilters::kBlitBindDestination, -1,
                                   scale, offset);
    EXPECT_EQ(Draws(), before + 2) << "every pass";
    ImageFilters::BlitWithMaterial(GetDefaultPassContext(), nullptr, &destination, *material, 1, ImageFilters::kBlitBindDestination, -1,
                                   scale, offset);
    EXPECT_EQ(Draws(), before + 3) << "the one pass";
}

TEST_F(ImageFiltersGles, BlitCopyPicksItsMaterialByTheSourceAndGrabsWithoutOne)
{
    BlitShaderHooks hooks;
    // Shaders with different pass counts show which material was used: two draws mean the colour
    // copy, one the depth copy and none the grab.
    hooks.copy = LoadShader("Test/TwoPasses");
    hooks.copyDepth = LoadShader("Test/DirectionSky");
    ASSERT_TRUE(hooks.copy != nullptr && hooks.copyDepth != nullptr);
    SetShaderAssetHooks(&hooks);
    RenderTexture& color = MakeTexture(RenderTexture::kFormatDefault);
    RenderTexture& depth = MakeTexture(RenderTexture::kFormatDepth);
    RenderTexture& destination = MakeTexture(RenderTexture::kFormatDefault);
    const int32_t before = Draws();
    ImageFilters::BlitCopy(GetDefaultPassContext(), &color, &destination);
    EXPECT_EQ(Draws(), before + 2) << "both passes of the copy shader";
    // The destination stays the same, so only the source's depth format can cause the switch of
    // material.
    ImageFilters::BlitCopy(GetDefaultPassContext(), &depth, &destination);
    EXPECT_EQ(Draws(), before + 3) << "the depth copy's one pass";
    ASSERT_NE(ImageFilters::GetBlitCopyDepthMaterial(), nullptr);
    EXPECT_EQ(ImageFilters::GetBlitCopyDepthMaterial()->GetShader(), hooks.copyDepth);
    ImageFilters::BlitCopy(GetDefaultPassContext(), nullptr, &destination);
    EXPECT_EQ(Draws(), before + 3) << "a null source grabs the screen instead of drawing";
}

TEST_F(ImageFiltersGles, MissingBlitShadersLogAndDrawNothing)
{
    RenderTexture& source = MakeTexture(RenderTexture::kFormatDefault);
    LogCapture capture;
    const int32_t before = Draws();
    // No hooks are installed, so neither blit shader is found. The single call tries to set up
    // both materials, hence two messages.
    ImageFilters::BlitCopy(GetDefaultPassContext(), &source, nullptr);
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(LogCapture::Count("Unable to use Blit. Shader is not yet initialized!"), 2) << "one per blit material";
}

TEST_F(ImageFiltersGles, WithoutRenderTexturesTheChainsLogOncePerRun)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    // The caps are shared by the whole process, so the old value is saved here and put back before
    // the checks.
    const int32_t saved = caps.npotRenderTextureSupport;
    caps.npotRenderTextureSupport = 0;
    AddFilter(&FilterA);
    LogCapture capture;
    ImageFilters::Prepare(Filters(), false, false, 1);
    // The second Prepare and the DoRender after it meet the same lack of support, yet the three
    // calls together leave one message.
    ImageFilters::Prepare(Filters(), false, false, 1);
    ImageFilters::DoRender(Filters(), GetDefaultPassContext(), nullptr, false, false, false, false);
    caps.npotRenderTextureSupport = saved;
    EXPECT_EQ(LogCapture::Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
    EXPECT_EQ(Filters().imageEffectTextures[0], nullptr);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(ImageFiltersGles, ASingleEndOfCameraFilterReadsTempAAndWritesTheDestination)
{
    // With no filters and no intermediate target requested, Prepare takes nothing from the pool.
    ImageFilters::Prepare(Filters(), false, false, 1);
    EXPECT_EQ(Filters().imageEffectTextures[0], nullptr) << "nothing without filters";
    AddFilter(&FilterA);
    ImageFilters::Prepare(Filters(), false, false, 1);
    // Kept now because DoRender empties the slots when the chain ends.
    RenderTexture* tempA = Filters().imageEffectTextures[0];
    ASSERT_NE(tempA, nullptr);
    ASSERT_NE(Filters().imageEffectTextures[1], nullptr);
    EXPECT_STREQ(tempA->GetName(), "ImageEffects Temp");
    RenderTexture& destination = MakeTexture(RenderTexture::kFormatDefault);
    ImageFilters::DoRender(Filters(), GetDefaultPassContext(), &destination, false, false, false, false);
    ASSERT_EQ(s_Calls.size(), 1u);
    // A lone filter needs no further texture: it reads the camera's image from the first temporary
    // and writes straight to the destination.
    EXPECT_EQ(s_Calls[0].source, tempA);
    EXPECT_EQ(s_Calls[0].destination, &destination);
    EXPECT_EQ(Filters().lastImageFilterTarget, &destination);
    EXPECT_EQ(Filters().imageEffectTextures[0], nullptr) << "both temporaries go back after the end-of-camera chain";
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0);
}

TEST_F(ImageFiltersGles, ThreeHdrFiltersWithTheSecondToLowRange)
{
    AddFilter(&FilterA);
    AddFilter(&FilterB, true);
    AddFilter(&FilterC);
    // The third argument asks for high-range temporaries, and the last argument of DoRender below
    // repeats that choice.
    ImageFilters::Prepare(Filters(), false, true, 1);
    RenderTexture* tempA = Filters().imageEffectTextures[0];
    ASSERT_NE(tempA, nullptr);
    RenderTexture& destination = MakeTexture(RenderTexture::kFormatDefault);
    GfxDevice& device = m_Gles.Device();
    ImageFilters::DoRender(Filters(), GetDefaultPassContext(), &destination, false, false, false, true);
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0].source, tempA);
    EXPECT_EQ(s_Calls[0].destinationFormat, device.GetDefaultHDRRTFormat()) << "the first writes a high-range temporary";
    // Each filter reads what the one before it wrote, so the chain is tempA, a high-range
    // temporary, a low-range temporary, then the destination.
    EXPECT_EQ(s_Calls[1].source, s_Calls[0].destination);
    EXPECT_EQ(s_Calls[1].destinationFormat, device.GetDefaultRTFormat()) << "the second a low-range one";
    EXPECT_NE(s_Calls[1].destination, tempA) << "the source went back to the pool before the second";
    EXPECT_EQ(s_Calls[2].source, s_Calls[1].destination);
    EXPECT_EQ(s_Calls[2].destination, &destination);
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0) << "every temporary back in the pool";
}

TEST_F(ImageFiltersGles, AFilterThatRemovesItselfRunsOutItsChain)
{
    AddFilter(&SelfRemovingFilter);
    AddFilter(&FilterA);
    RenderTexture& destination = MakeTexture(RenderTexture::kFormatDefault);
    for (int32_t run = 0; run < 2; ++run)
    {
        // Prepare is repeated for each run because DoRender hands the temporaries back at its end.
        ImageFilters::Prepare(Filters(), false, false, 1);
        ImageFilters::DoRender(Filters(), GetDefaultPassContext(), &destination, false, false, false, false);
    }
    // The first run records 3 and 0, the second only 0. If the removal made the running chain skip
    // FilterA, there would be two calls.
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0].filter, 3);
    EXPECT_EQ(s_Calls[1].filter, 0) << "the run that removed it goes on";
    EXPECT_EQ(s_Calls[2].filter, 0) << "gone from the next run";
}

TEST_F(ImageFiltersGles, NoFiltersWithAnIntermediateTargetIsOneCopy)
{
    BlitShaderHooks hooks;
    hooks.copy = LoadShader("Test/DirectionSky");
    // One single-pass shader serves both blits, so the copy counts as one draw whichever material
    // is picked.
    hooks.copyDepth = hooks.copy;
    SetShaderAssetHooks(&hooks);
    // The second argument requests an intermediate target, so a texture is taken even without
    // filters.
    ImageFilters::Prepare(Filters(), true, false, 1);
    ASSERT_NE(Filters().imageEffectTextures[0], nullptr);
    const int32_t before = Draws();
    // With no filter to carry the image on, the chain itself must copy the temporary to the
    // target, here null, and then return it to the pool.
    ImageFilters::DoRender(Filters(), GetDefaultPassContext(), nullptr, true, false, false, false);
    EXPECT_EQ(Draws(), before + 1);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0);
}
} // namespace
