// The refusals of high-level destruction, component removal with respect to the
// components that require them, and hierarchy and world teardown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/SceneBuilder.h"

namespace
{
using namespace TestClasses;
using Messages = std::vector<std::string>;

const char* const kMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kBeingActivated = "Cannot destroy GameObject while it is being activated or deactivated.";

// Compares the pointer without reading through it, so it also works for an object that is gone.
// The ID must then have been taken while the object was alive.
bool Alive(const Object* object, InstanceID id)
{
    return Object::IDToPointer(id) == object;
}

class DestroyTest : public ::testing::Test
{
protected:
    GameObject* Make(const char* name, GameObject* parent = nullptr, const char* component = nullptr)
    {
        // With no component given, the null argument itself ends the name list after "Transform".
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", component, nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        // IDs are kept instead of pointers because many tests destroy their objects themselves, or
        // lose them along with a parent. TearDown looks up each ID and skips those that no longer
        // resolve.
        m_Made.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    void TearDown() override
    {
        for (InstanceID id : m_Made)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, true);
        }
    }

    std::vector<InstanceID> m_Made;
};

TEST_F(DestroyTest, ComponentsThatOthersRequireOrThatHoldTheHierarchyAreKept)
{
    // The Canvas requires a RectTransform, so index 0 holds one although "Transform" was
    // requested. On the other object the GUILayer brings in a Camera at index 1 and sits at index
    // 2 itself.
    GameObject* canvasHolder = Make("CanvasHolder", nullptr, "Canvas");
    GameObject* cameraHolder = Make("CameraHolder", nullptr, "GUILayer");
    Korva::Component* rect = canvasHolder->GetComponentAtIndex(0);
    Korva::Component* camera = cameraHolder->GetComponentAtIndex(1);
    Korva::Component* transform = cameraHolder->GetComponentAtIndex(0);
    ASSERT_STREQ(rect->GetClassRecord().className, "RectTransform");
    ASSERT_STREQ(camera->GetClassRecord().className, "Camera");

    struct Case
    {
        Korva::Component* component;
        bool forced;
        const char* message;
    };
    // Without force, the dependency refusals name the dependent component. The two ways of
    // refusing a transform differ in their last sentence: the unforced one says "transform", the
    // forced one gives the class name.
    const Case cases[] = {
        {rect, false, "Can't remove RectTransform because Canvas depends on it"},
        {camera, false, "Can't remove Camera because GUILayer depends on it"},
        {transform, false,
         "Can't destroy Transform component of 'CameraHolder'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the transform component is not allowed."},
        // Forced skips the dependency test, never the transform rule.
        {transform, true,
         "Can't destroy Transform component of 'CameraHolder'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the Transform component is not allowed."},
        {rect, true,
         "Can't destroy RectTransform component of 'CanvasHolder'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed."},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each case, so the comparison demands exactly one message, with
        // nothing carried over from the case before.
        LogRecorder log;
        DestroyObjectHighLevel(c.component, c.forced);
        EXPECT_EQ(log.Messages(), Messages{c.message});
        EXPECT_TRUE(Alive(c.component, c.component->GetInstanceID()));
    }

    // A second camera makes the first one removable.
    const InstanceID cameraID = camera->GetInstanceID();
    // Forcing skips the dependency test that refused this same camera above. The GUILayer stays
    // behind, so the count goes from three to two.
    DestroyObjectHighLevel(camera, true);
    EXPECT_FALSE(Alive(camera, cameraID));
    EXPECT_EQ(cameraHolder->GetComponentCount(), 2u);
}

TEST_F(DestroyTest, RemovedComponentIsDeactivatedThenToldThenDestroyed)
{
    GameObject* holder = Make("Holder");
    Hooked* hooked = AttachComponent<Hooked>(*holder);
    std::vector<std::string> steps;
    // Each hook notes its step, so the vector shows that deactivation comes before the
    // will-destroy callback and that each runs once.
    hooked->onDeactivate = [&] { steps.push_back("deactivate"); };
    hooked->onWillDestroy = [&] { steps.push_back("will-destroy"); };
    const InstanceID id = hooked->GetInstanceID();
    DestroyObjectHighLevel(hooked);
    EXPECT_EQ(steps, (std::vector<std::string>{"deactivate", "will-destroy"}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(holder->GetComponentCount(), 1u);

    // A component that destroys itself in its own callback is not destroyed twice.
    Hooked* selfDestroying = AttachComponent<Hooked>(*holder);
    // The callback destroys the component that owns it. Hooked::RunOnce moves the action into a
    // local before calling it, so the running lambda and its captures outlive the component.
    selfDestroying->onDeactivate = [holder, selfDestroying]
    {
        // Detach first, so that the holder does not keep an entry for a component that is then
        // deleted.
        holder->RemoveComponentAtIndex(holder->GetComponentIndex(selfDestroying));
        DestroySingleObject(selfDestroying);
    };
    // The component is already gone when its deactivation returns, so this call must stop there
    // and not go on to tell or delete it.
    DestroyObjectHighLevel(selfDestroying);
    EXPECT_EQ(holder->GetComponentCount(), 1u);
}

TEST_F(DestroyTest, RefusedAtForbiddenMoments)
{
    GameObject* holder = Make("Holder");
    GameObject* protectedObject = Make("Protected");
    // Hide flag 64 makes destruction refuse the object. It is cleared at the end of the block
    // below, so the object can be destroyed later.
    protectedObject->SetHideFlags(64);
    Korva::Component* camera = AddComponentByName(*holder, "Camera", nullptr);

    {
        LogRecorder log;
        DestroyObjectHighLevel(protectedObject);
        EXPECT_EQ(log.Messages(), Messages{"Destroying object \"Protected\" is not allowed at this time."});
        EXPECT_TRUE(Alive(protectedObject, protectedObject->GetInstanceID()));
        protectedObject->SetHideFlags(0);
    }
    {
        LogRecorder log;
        // The setter returns the old value, which is put back before the checks so that the ban
        // covers just the two calls. The component and the game object are refused with different
        // texts.
        const int32_t previous = SetDisallowImmediateDestruction(kDisallowImmediateDestruction);
        DestroyObjectHighLevel(camera);
        DestroyObjectHighLevel(holder);
        SetDisallowImmediateDestruction(previous);
        EXPECT_EQ(
            log.Messages(),
            (Messages{"Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
                      "OnValidate. You must use Destroy instead.",
                      "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or "
                      "OnValidate. You must use Destroy instead."}));
        EXPECT_TRUE(Alive(camera, camera->GetInstanceID()));
    }
    {
        // From a callback of its own teardown: already being destroyed.
        Hooked* hooked = AttachComponent<Hooked>(*holder);
        LogRecorder log;
        // Two hooks for two separate moments: onDeactivate fires in the plain deactivation below,
        // and onWillDestroy waits until the holder is really destroyed.
        hooked->onWillDestroy = [holder] { DestroyObjectHighLevel(holder); };
        hooked->onDeactivate = [camera] { DestroyObjectHighLevel(camera); };
        const InstanceID holderID = holder->GetInstanceID();
        // Deactivation comes first: the camera is refused while the holder deactivates.
        holder->Deactivate(0);
        EXPECT_EQ(log.Messages(), Messages{"Cannot destroy Component while GameObject is being activated or deactivated."});
        // Drops the first refusal, so that the next comparison sees only what the teardown logs.
        log.Clear();
        // Destroying the holder deactivates it again, but the onDeactivate hook was used up by its
        // first run. Only onWillDestroy fires now, which gives the single message about destroying
        // multiple times.
        holder->Activate();
        DestroyObjectHighLevel(holder);
        EXPECT_EQ(log.Messages(), Messages{kMultipleTimes});
        EXPECT_EQ(Object::IDToPointer(holderID), nullptr);
    }
}

TEST_F(DestroyTest, HierarchyWithAMemberInActivationIsNotTornDown)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GameObject* sibling = Make("Sibling", root);
    Hooked* hooked = AttachComponent<Hooked>(*child);
    LogRecorder log;

    // From the child's own deactivation: itself, then its parent's hierarchy.
    hooked->onDeactivate = [&]
    {
        // The four calls match the four expected messages in order. The child and the root are
        // both in the middle of deactivation, because the root's pass has reached the child, so
        // the first three are refused for that. The sibling is refused on account of its parent.
        DestroyObjectHighLevel(child);
        DestroyObjectHighLevel(root);
        DestroyGameObjectHierarchy(*root);
        DestroyObjectHighLevel(sibling);
    };
    root->Deactivate(0);
    EXPECT_EQ(log.Messages(), (Messages{kBeingActivated, kBeingActivated, kBeingActivated,
                                        "Cannot destroy GameObject while it's parent is being activated or deactivated."}));
    for (GameObject* gameObject : {root, child, sibling})
        EXPECT_TRUE(Alive(gameObject, gameObject->GetInstanceID()));

    // A child destroyed while its parent's pass is over its own components is fine.
    Hooked* parentHook = AttachComponent<Hooked>(*root);
    // Active again so that a second pass can run. The child's hook has already been used, so only
    // the new hook on the root acts in it.
    root->Activate();
    log.Clear();
    const InstanceID siblingID = sibling->GetInstanceID();
    parentHook->onDeactivate = [&] { DestroyObjectHighLevel(sibling); };
    root->Deactivate(0);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(Object::IDToPointer(siblingID), nullptr);
    // Root had two children. The sibling was detached as it was destroyed, and the child remains.
    EXPECT_EQ(root->GetTransform().GetChildrenCount(), 1u);
}

TEST_F(DestroyTest, ProtectedMemberRefusesTheWholeTeardown)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    Tracker* tracker = AttachComponent<Tracker>(*child);
    // The flag is on a component of the child, not on a game object, yet it blocks the teardown of
    // the whole hierarchy from the root. The message names the child that owns the component.
    tracker->SetHideFlags(64);
    LogRecorder log;
    DestroyObjectHighLevel(root);
    EXPECT_EQ(log.Messages(), Messages{"Destroying object \"Child\" is not allowed at this time."});
    // The refusal must come before any change: the root is still active and the child still
    // attached, so nothing is left half torn down.
    EXPECT_TRUE(root->IsActiveInHierarchy());
    EXPECT_EQ(child->GetTransform().GetParent(), &root->GetTransform());
    // With the flag cleared, the same call goes through and takes the child along.
    tracker->SetHideFlags(0);
    const InstanceID childID = child->GetInstanceID();
    DestroyObjectHighLevel(root);
    EXPECT_EQ(Object::IDToPointer(childID), nullptr);
}

TEST_F(DestroyTest, HierarchyLeavesItsParentAndEveryMemberIsGone)
{
    GameObject* parent = Make("Parent");
    GameObject* root = Make("Root", parent);
    GameObject* leaf = Make("Leaf", root, "AudioSource");
    // The IDs cover both game objects, a Transform and an ordinary component, and are read before
    // the teardown, since the pointers cannot be used after it.
    std::vector<InstanceID> ids = {root->GetInstanceID(), leaf->GetInstanceID(), root->GetTransform().GetInstanceID(),
                                   leaf->GetComponentAtIndex(1)->GetInstanceID()};
    DestroyObjectHighLevel(root);
    for (InstanceID id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // The parent is outside the destroyed hierarchy and survives, so it must no longer list the
    // root as a child.
    EXPECT_EQ(parent->GetTransform().GetChildrenCount(), 0u);
}

// Kept outside the test because the callback is a plain function and cannot capture a local.
int s_WorldDestroyedCount = 0;
void CountWorldDestroyed()
{
    ++s_WorldDestroyedCount;
}

TEST_F(DestroyTest, WorldUnloadKeepsPersistentAndHideFlag4GameObjects)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root, "Camera");
    GameObject* kept = Make("Kept");
    // Two separate reasons to survive the unload: this object has hide flag 4, the other is marked
    // persistent.
    kept->SetHideFlags(4);
    GameObject* persistent = Make("Persistent");
    SetIsPersistent(persistent, true);
    const InstanceID rootID = root->GetInstanceID();
    const InstanceID childID = child->GetInstanceID();

    s_WorldDestroyedCount = 0;
    GetGlobalCallbacks().worldDestroyed.Register(&CountWorldDestroyed);
    DestroyWorldAndUnload();
    // Removed straight after the unload, so that later tests do not add to the count.
    GetGlobalCallbacks().worldDestroyed.Unregister(&CountWorldDestroyed);

    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_EQ(Object::IDToPointer(childID), nullptr);
    EXPECT_TRUE(Alive(kept, kept->GetInstanceID()));
    EXPECT_TRUE(Alive(persistent, persistent->GetInstanceID()));
    // The callback reports the unload as a whole: one call, although two game objects were
    // destroyed.
    EXPECT_EQ(s_WorldDestroyedCount, 1);
    // Both marks are taken off again before TearDown destroys the two survivors.
    SetIsPersistent(persistent, false);
    kept->SetHideFlags(0);
}
} // namespace
