/*
 * Builds the scene of a camera test and takes it down again: game objects are recorded by instance
 * identifier as they are made, so the teardown can destroy those that still exist and then check
 * that neither camera list of the render manager kept an entry.
 */
#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "cmake/TestMain/TestEnvironment.h"

void CameraSceneTest::SetUp()
{
    ASSERT_NE(GetRenderManagerPtr(), nullptr) << "the graphics settings class makes the render manager";
    SetTextureServices(&m_Textures);
}

void CameraSceneTest::TearDown()
{
    // Newest first. An identifier whose object the test has already destroyed looks up as null and
    // is skipped.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = Object::IDToPointer(*it))
            DestroyObjectHighLevel(object, false);
    m_Made.clear();
    // The fake page is a fixture member, so it is uninstalled before the fixture goes, but only
    // after the loop, during which it still answers.
    SetTextureServices(nullptr);
    EXPECT_TRUE(Manager().GetOnscreenCameras().empty());
    EXPECT_TRUE(Manager().GetOffscreenCameras().empty());
    Manager().SetCurrentCamera(nullptr);
}

GameObject& CameraSceneTest::MakeGameObject(const char* name, const Vector3f& position)
{
    GameObject& gameObject = *CreateGameObjectWithName(name);
    m_Made.push_back(gameObject.GetInstanceID());
    gameObject.GetTransform().SetPosition(position);
    return gameObject;
}

Camera& CameraSceneTest::MakeCamera(const char* name, const Vector3f& position)
{
    GameObject& gameObject = MakeGameObject(name, position);
    return *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
}

Object& CameraSceneTest::MakeRenderTexture(int32_t width, int32_t height, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GameObject& stand = MakeGameObject("RenderTexture");
    // The object's address is the key under which the fake page finds this size and these
    // surfaces.
    m_Textures.textures[&stand] = FakeRenderTexturePage::Texture{width, height, color, depth};
    return stand;
}

void CameraSceneTest::Destroy(Object& object)
{
    DestroyObjectHighLevel(&object, false);
}

namespace
{
const ::testing::Environment* const s_CameraEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());
} // namespace
