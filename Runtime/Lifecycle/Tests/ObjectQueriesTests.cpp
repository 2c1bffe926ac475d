// Lookups up and down the hierarchy, the main camera, and the text forms of
// objects and tags.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"

namespace
{
using namespace TestClasses;

// Make records only the roots, since destroying a root takes its children with it. Identifiers are
// kept rather than pointers because a test may destroy a root itself, as the broadcast test does,
// and a kept pointer would then dangle.
class ObjectQueriesTest : public ::testing::Test
{
protected:
    GameObject* Make(const char* name, GameObject* parent = nullptr, const char* component = nullptr)
    {
        // The list of class names ends at the first nullptr, so a null component gives an object
        // with a Transform alone. A named component follows the Transform, which is why the tests
        // read it at index 1.
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", component, nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    void TearDown() override
    {
        for (InstanceID id : m_Roots)
            DestroyObjectHighLevel(Object::IDToPointer(id), true);
    }

    std::vector<InstanceID> m_Roots;
};

TEST_F(ObjectQueriesTest, TextFormsOfObjectsAndPaths)
{
    GameObject* main = Make("Main", nullptr, "Camera");
    GameObject* child = Make("Child", main);
    GameObject* leaf = Make("Leaf", child, "AudioSource");
    Korva::Component* camera = main->GetComponentAtIndex(1);

    EXPECT_EQ(ObjectToString(camera), "Main (KorvaEngine.Camera)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
    EXPECT_EQ(GetSceneHierarchyPath(main), "Main");
    EXPECT_EQ(GetSceneHierarchyPath(leaf->GetComponentAtIndex(1)), "Main/Child/Leaf");
    EXPECT_EQ(GetSceneHierarchyPathMessage(leaf), "Scene hierarchy path \"Main/Child/Leaf\"");
    // The tag manager sits on no game object, so it has neither a path to report nor a transform.
    EXPECT_EQ(GetSceneHierarchyPathMessage(GetTagManagerPtr()), "");
    EXPECT_EQ(GetTransformOfObject(camera), &main->GetTransform());
    EXPECT_EQ(GetTransformOfObject(GetTagManagerPtr()), nullptr);
}

TEST_F(ObjectQueriesTest, ComponentsUpTheParentsAndDownTheChildren)
{
    GameObject* root = Make("Root", nullptr, "AudioSource");
    GameObject* middle = Make("Middle", root, "AudioListener");
    GameObject* leaf = Make("Leaf", middle, "AudioSource");
    GameObject* sibling = Make("Sibling", root, "AudioSource");

    // The search begins at the given object and climbs. Leaf holds only an AudioSource, so the
    // exact search for a listener ends at Middle, while the next line accepts a derived class and
    // stops at Leaf's own AudioSource.
    EXPECT_EQ(FindExactComponentInParents(*leaf, ClassID::kAudioListener), middle->GetComponentAtIndex(1));
    EXPECT_EQ(FindComponentInParents(*leaf, ClassID::kAudioBehaviour), leaf->GetComponentAtIndex(1));
    EXPECT_EQ(FindExactComponentInParents(*middle, ClassID::kAudioSource), root->GetComponentAtIndex(1));
    EXPECT_EQ(FindComponentInParents(*leaf, ClassID::kCamera), nullptr);

    dynamic_array<Korva::Component*> found(MemLabel::TempAlloc);
    GetComponentsOfTypeInChildren(*root, false, AudioBehaviour::GetClassRecordStatic(), found);
    // The expected order is depth first, each parent before its children: Leaf, below Middle,
    // comes before Sibling, although Sibling is nearer to the root.
    EXPECT_EQ(std::vector<Korva::Component*>(found.begin(), found.end()),
              (std::vector<Korva::Component*>{root->GetComponentAtIndex(1), middle->GetComponentAtIndex(1), leaf->GetComponentAtIndex(1),
                                              sibling->GetComponentAtIndex(1)}));

    // An inactive game object and all below it contribute nothing.
    middle->SetActive(false);
    found.clear();
    GetComponentsOfTypeInChildren(*root, false, AudioBehaviour::GetClassRecordStatic(), found);
    EXPECT_EQ(std::vector<Korva::Component*>(found.begin(), found.end()),
              (std::vector<Korva::Component*>{root->GetComponentAtIndex(1), sibling->GetComponentAtIndex(1)}));
    found.clear();
    // With true, inactive objects count as well, so Middle and Leaf are back and the total is four
    // again.
    GetComponentsOfTypeInChildren(*root, true, AudioBehaviour::GetClassRecordStatic(), found);
    EXPECT_EQ(found.size(), 4u);
    // Leaf is inactive through its parent here, yet a query on the object itself still finds its
    // component.
    EXPECT_EQ(GetComponentByClassIDOrScript(*leaf, ClassID::kAudioBehaviour, nullptr), leaf->GetComponentAtIndex(1));
}

TEST_F(ObjectQueriesTest, MainCameraIsTheFirstEnabledOneOfTheTaggedObjects)
{
    // The same number that "MainCamera" maps to in the TagNamesFromScripts test.
    constexpr uint16_t kMainCameraTag = 5;
    GameObject* second = Make("Second", nullptr, "Camera");
    GameObject* first = Make("First", nullptr, "Camera");
    GameObject* untagged = Make("Untagged", nullptr, "Camera");
    (void)untagged;
    // Three enabled cameras exist, but none carries the tag yet.
    EXPECT_EQ(FindMainCamera(), nullptr);
    // The order of these two calls decides the result below: the object tagged last is found
    // first.
    second->SetTag(kMainCameraTag);
    first->SetTag(kMainCameraTag);
    // The active tagged list takes new members at its front.
    EXPECT_EQ(FindMainCamera(), first->GetComponentAtIndex(1));
    // First keeps its tag and stays active. Only its camera is disabled, so the lookup has to move
    // on to the next tagged object.
    first->GetComponentAtIndex(1)->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), second->GetComponentAtIndex(1));
}

// The message handler changes the set of objects while the broadcast is running. A destroyed
// receiver must not be reached, and neither must an object created meanwhile or one that was
// inactive from the start.
TEST_F(ObjectQueriesTest, BroadcastReachesTheGameObjectsActiveWhenItStarted)
{
    std::vector<GameObject*> receivers = {Make("A", nullptr, "Tracker"), Make("B", nullptr, "Tracker"), Make("C", nullptr, "Tracker")};
    GameObject* inactive = Make("Inactive", nullptr, "Tracker");
    inactive->SetActive(false);
    std::vector<std::string> received;
    std::string victim;
    // The handler captures locals of this test by reference, so it is reset right after the
    // broadcast and can't outlive them.
    s_OnTrackerMessage = [&](Tracker& tracker)
    {
        received.push_back(tracker.GetGameObject().GetName());
        if (!victim.empty())
            return;
        // The first to hear it destroys another receiver and makes a new one.
        GameObject* target = receivers[0] != &tracker.GetGameObject() ? receivers[0] : receivers[1];
        // The name is copied before the destruction, because the target can't be asked for it
        // afterwards. A non-empty victim also makes each later message return early, so the scene
        // is changed only once.
        victim = target->GetName();
        DestroyObjectHighLevel(target);
        Make("Late", nullptr, "Tracker");
    };
    MessageData data;
    SendMessageToAllActiveGameObjects(kOnDidModifyMeshBounds, data);
    s_OnTrackerMessage = nullptr;

    // No delivery order is assumed. If A hears the message first, B is destroyed and {"A", "C"} is
    // expected; if B or C is first, A is destroyed. Sorting the received names makes the
    // comparison independent of the order.
    std::vector<std::string> expected = {"A", "B", "C"};
    expected.erase(std::find(expected.begin(), expected.end(), victim));
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, expected);
}

// Records what would be raised instead of raising it. The prefix shows which of the two methods
// was called.
class RaisingScripting : public LifecycleScripting
{
public:
    void RaiseNullReferenceException(const char* message) override { raised.push_back(std::string("null:") + message); }
    void RaiseEngineException(const char* message) override { raised.push_back(std::string("engine:") + message); }
    std::vector<std::string> raised;
};

TEST_F(ObjectQueriesTest, TagNamesFromScripts)
{
    RaisingScripting scripting;
    // The registered object is a local, so the pointer is taken back before the test ends.
    SetLifecycleScripting(&scripting);
    EXPECT_EQ(StringToTagOrRaise("Untagged"), 0);
    EXPECT_EQ(StringToTagOrRaise("MainCamera"), 5);
    StringToTagOrRaise("Enemy");
    StringToTagOrRaise(nullptr);
    EXPECT_EQ(scripting.raised, (std::vector<std::string>{"engine:Tag: Enemy is not defined.", "null:Tag: tag name is null."}));
    SetLifecycleScripting(nullptr);
}
} // namespace
