// A camera's image effects written as scripts, on the OpenGL ES device over
// Mesa with the behaviour fixtures' scripts: "OnRenderImage" registered through
// the script's activation and the camera's, "ImageEffectOpaque" putting it in
// the after-opaque chain, and each called once per frame with what the chain
// hands it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/Common/RenderTextureServices.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
constexpr int32_t kScriptEffectsSide = 128;

class RenderSettingsScriptEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kScriptEffectsSide)) << m_Gles.Shell().GetLastError();
        StartRenderTextureServices();
        if (IsDefaultCameraServices())
            SetCameraServices(&GetCameraPage());
        if (GetGameManagerPtrByIndex(RenderSettings::kManagerTableIndex) == nullptr)
        {
            LogCapture quiet; // no "Soft.psd" without a resource file
            m_Settings = static_cast<RenderSettings*>(
                CreateObjectFromClassRecord(&RenderSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
            m_Settings->ResetToDefaults();
            SetGameManagerInTable(RenderSettings::kManagerTableIndex, m_Settings);
        }
        behaviour_testing::TakeJournal();
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, true);
        if (m_Settings != nullptr)
        {
            SetGameManagerInTable(RenderSettings::kManagerTableIndex, nullptr);
            DestroySingleObject(m_Settings);
        }
        SetShaderTextureQueries(nullptr);
        StopRenderTextureServices();
        behaviour_testing::TakeJournal();
    }
    MonoBehaviour& AddEffect(GameObject& gameObject, const char* className)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.ImageEffects", className), nullptr);
        gameObject.AddComponentInternal(*behaviour);
        return *behaviour;
    }
    // A created square render texture, destroyed with the test's objects.
    RenderTexture& MakeTarget(const char* name, int32_t side)
    {
        auto* texture = static_cast<RenderTexture*>(
            CreateObjectFromClassRecord(&RenderTexture::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Objects.push_back(texture->GetInstanceID());
        texture->ResetToDefaults();
        texture->SetName(name);
        texture->SetWidth(side);
        texture->SetHeight(side);
        texture->SetDepthFormat(2);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    // One frame of every camera, as the player draws it. This program loads
    // no blit shaders, so the chain's own copies only log.
    std::string Frame()
    {
        m_Gles.BeginBlackFrame();
        LogCapture quiet;
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras(0);
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
        m_Gles.EndFrameReadingPixels();
        return behaviour_testing::TakeJournal();
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    // Made when the environment has none.
    RenderSettings* m_Settings = nullptr;
    std::vector<InstanceID> m_Objects;
};

TEST_F(RenderSettingsScriptEffects, OnRenderImageRunsOncePerFrameInItsChainWithItsSourceAndDestination)
{
    GameObject& gameObject = *CreateGameObjectWithName("EffectCamera");
    m_Objects.push_back(gameObject.GetInstanceID());
    // The after-opaque effect is on the object before the camera, so the
    // camera's own wake registers it; the end-of-camera one registers itself.
    MonoBehaviour& opaque = AddEffect(gameObject, "AfterOpaqueEffect");
    ASSERT_NE(opaque.GetInstance(), nullptr);
    auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    camera.SetTargetTexture(&MakeTarget("EffectTarget", 64));
    MonoBehaviour& end = AddEffect(gameObject, "EndOfCameraEffect");
    ASSERT_NE(end.GetInstance(), nullptr);
    const CameraRenderLoop& loop = camera.GetRenderLoop();
    ASSERT_EQ(loop.afterOpaqueFilters.size(), 1u);
    EXPECT_EQ(loop.afterOpaqueFilters[0].behaviour, &opaque);
    ASSERT_EQ(loop.afterEverythingFilters.size(), 1u);
    EXPECT_EQ(loop.afterEverythingFilters[0].behaviour, &end);

    // The temporaries have the target's size; the last filter writes the target.
    const std::string once = "AfterOpaque ImageEffects Temp 64x64 -> ImageEffects Temp 64x64\n"
                             "EndOfCamera ImageEffects Temp 64x64 -> EffectTarget 64x64\n";
    for (int32_t frame = 0; frame < 2; ++frame)
        EXPECT_EQ(Frame(), once) << "frame " << frame;
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0) << "the chains' temporaries are back in the pool";

    // A disabled script leaves its chain; the other goes on.
    end.SetEnabled(false);
    EXPECT_TRUE(loop.afterEverythingFilters.empty());
    EXPECT_EQ(Frame(), "AfterOpaque ImageEffects Temp 64x64 -> ImageEffects Temp 64x64\n");
    camera.SetTargetTexture(nullptr);
}
} // namespace
