// A camera's culling with the behaviour fixtures' scripts: "OnPreCull" on the
// camera's object before its cull, and a camera its script disables there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
class CullingScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestRendererFills({});
        behaviour_testing::TakeJournal();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, true);
        ResetRendererSceneForTests();
        behaviour_testing::TakeJournal();
    }
    // A camera looking down +z whose object holds a PreCullJournal script.
    Camera& AddScriptedCamera(const char* name, const Vector3f& position, MonoBehaviour** script)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Objects.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Culling", "PreCullJournal"), nullptr);
        gameObject.AddComponentInternal(*behaviour);
        *script = behaviour;
        return camera;
    }
    TestRenderer& Add(const Vector3f& centre)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, AABB(centre, Vector3f(1.0f, 1.0f, 1.0f))));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        return renderer;
    }
    static std::vector<int32_t> Visible(const CullResults& results)
    {
        const IndexList& list = results.visible[kDynamicNodeList];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    std::vector<InstanceID> m_Objects;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(CullingScriptTest, EachCameraHearsOnPreCullBeforeItCullsAndOneItsScriptDisablesIsNotCulled)
{
    MonoBehaviour* scriptA = nullptr;
    MonoBehaviour* scriptB = nullptr;
    Camera& cameraA = AddScriptedCamera("CameraA", Vector3f(0.0f, 0.0f, 0.0f), &scriptA);
    Camera& cameraB = AddScriptedCamera("CameraB", Vector3f(100.0f, 0.0f, 0.0f), &scriptB);
    TestRenderer& both = Add(Vector3f(50.0f, 0.0f, 200.0f));
    TestRenderer& onlyB = Add(Vector3f(100.0f, 0.0f, 20.0f));
    TestRenderer& neither = Add(Vector3f(0.0f, 0.0f, -50.0f));
    ASSERT_NE(scriptA->GetInstance(), nullptr);

    CullResults a;
    cameraA.Cull(a, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnPreCull CameraA\n");
    EXPECT_EQ(Visible(a), (std::vector<int32_t>{both.handle}));
    CullResults b;
    cameraB.Cull(b, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnPreCull CameraB\n");
    EXPECT_EQ(Visible(b), (std::vector<int32_t>{both.handle, onlyB.handle}));
    EXPECT_EQ(both.becameVisible, 1) << "once for the frame, whichever camera saw it first";
    EXPECT_EQ(neither.becameVisible, 0);

    // Camera B's script disables it in its own "OnPreCull": nothing further.
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&cameraB);
    behaviour_testing::SetManagedField(scriptB->GetInstance(), "disableOnPreCull", &wrapper, sizeof(wrapper));
    GetRendererScene().NotifyInvisibleRenderers();
    GetRendererScene().NotifyInvisibleRenderers();
    CullResults disabled;
    cameraB.Cull(disabled, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnPreCull CameraB\n");
    EXPECT_FALSE(cameraB.GetEnabled());
    EXPECT_EQ(disabled.culled, 0);
    EXPECT_EQ(disabled.visible[kDynamicNodeList].size, 0);
    EXPECT_EQ(onlyB.becameVisible, 1) << "no second notification from a camera that stopped";
    EXPECT_EQ(disabled.shadowCullData, nullptr) << "stopped before the culling parameters";
}
} // namespace
