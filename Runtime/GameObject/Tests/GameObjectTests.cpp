/*
 * Runs game objects with real components and transforms and checks what they leave behind:
 * component lists, active lists, logged messages and stored bytes. Recording components write
 * their callbacks into one shared journal, so a test that counts callbacks clears it after the
 * set-up and then reads one kind for one component. Log messages are compared as whole lists, so
 * an extra, missing or reordered message fails the test. The later tests build component lists as
 * a load may leave them and run CheckConsistency, then cover the stored form and its older
 * versions.
 */
#include "Runtime/GameObject/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Initialised before main, so the environment is registered before googletest starts running
// tests. The comma expression yields true only to give the constant a value.
const bool s_Environment = (InstallObjectModelTestEnvironment(), true);

// The fixture is built afresh for each test, but the journal is reached through a free function
// and is not a member, so entries from the set-up stay in it until a test clears it.
class GameObjectTest : public ::testing::Test
{
protected:
    // Keeps the journal's order and returns an empty vector when nothing matches. Comparing the
    // result with a one-element vector therefore checks both the value and that the callback came
    // exactly once.
    static std::vector<int32_t> Values(JournalEntry::Kind kind, InstanceID component)
    {
        std::vector<int32_t> out;
        for (const JournalEntry& entry : GetJournal())
        {
            if (entry.kind == kind && entry.component == component)
                out.push_back(entry.value);
        }
        return out;
    }
    // The list is circular, so the walk ends on coming back to the head. In an empty list the
    // head's next is the head itself and the loop body never runs.
    static bool InList(const ActiveGameObjectNode& head, const GameObject& gameObject)
    {
        for (const ActiveGameObjectNode* node = head.next; node != &head; node = node->next)
        {
            if (node->owner == &gameObject)
                return true;
        }
        return false;
    }
    // An unattached component of the class, owned by the test objects.
    template <class T> T& MakeLoose() { return static_cast<T&>(objects.MakeObject(T::GetClassRecordStatic())); }

    // Members are destroyed in reverse order, so the scene roots outlive the test objects.
    FakeSceneRoots scenes;
    TestObjects objects;
};
} // namespace

// Covers the difference between a query that accepts derived classes and one that wants the exact
// class.
TEST_F(GameObjectTest, QueriesMatchClassRangesInListOrder)
{
    GameObject& gameObject = objects.MakeGameObject("g");
    SilentComponent& silent = objects.AddComponent<SilentComponent>(gameObject);
    // The derived component goes in before the plain one, so the two queries below must give
    // different answers: by type the derived one comes first, by exact type it is passed over.
    DerivedRecordingComponent& derived = objects.AddComponent<DerivedRecordingComponent>(gameObject);
    RecordingComponent& plain = objects.AddComponent<RecordingComponent>(gameObject);

    EXPECT_EQ(gameObject.QueryComponentByType(RecordingComponent::GetClassRecordStatic()), &derived);
    EXPECT_EQ(gameObject.QueryComponentExactType(RecordingComponent::GetClassRecordStatic()), &plain);
    // Every entry is a Component, so the first one wins, which is the transform at index 0.
    EXPECT_EQ(gameObject.QueryComponentByType(Korva::Component::GetClassRecordStatic()), gameObject.QueryTransform());
    EXPECT_EQ(gameObject.CountComponentsOfClass(1001), 2);
    // The transform plus the three components added above.
    EXPECT_EQ(gameObject.CountComponentsOfClass(ClassID::kComponent), 4);
    EXPECT_EQ(gameObject.CountComponentsOfClass(77777), 0);
    EXPECT_EQ(gameObject.GetComponentIndex(&silent), 1);
    EXPECT_EQ(gameObject.GetComponentIndex(nullptr), -1);
    // A component has no name of its own here: reading gives the game object's name and writing
    // changes it.
    EXPECT_EQ(plain.GetName(), std::string("g"));
    plain.SetName("renamed");
    EXPECT_EQ(gameObject.GetName(), std::string("renamed"));
}

// The same call is made on an active and an inactive object, because the awake mode handed to the
// component depends on the object's state.
TEST_F(GameObjectTest, AddingAComponentAwakesItAndHandsItTheHideFlagsAndTheMask)
{
    GameObject& active = objects.MakeGameObject("active");
    GameObject& inactive = objects.MakeGameObject("inactive", false);
    // Set before the component is added, so the flags found on it later can only have come from
    // the adding itself.
    active.SetHideFlags(0x5);
    RecordingComponent& a = MakeLoose<RecordingComponent>();
    RecordingComponent& b = MakeLoose<RecordingComponent>();
    active.AddComponentInternal(a);
    inactive.AddComponentInternal(b);

    EXPECT_EQ(Values(JournalEntry::kAwake, a.GetInstanceID()), std::vector<int32_t>{kActivateAwakeFromLoad});
    EXPECT_EQ(Values(JournalEntry::kAwake, b.GetInstanceID()), std::vector<int32_t>{kDefaultAwakeFromLoad});
    EXPECT_EQ(a.GetHideFlags(), 0x5u);
    EXPECT_EQ(a.GetGameObjectPtr(), &active);
    // The transform asks for "OnTransformChanged" once a component handles it.
    EXPECT_EQ(active.GetSupportedMessageMask(), GameObject::kSupportsTransformChanged);
    // The mask must also reach the transform hierarchy, which keeps its own mark for each
    // transform and is asked here by the transform's index.
    const Transform& transform = *active.QueryTransform();
    EXPECT_TRUE(transform.GetHierarchy()->GetWantsMessage(transform.GetHierarchyIndex()));
}

// The component that leaves is detached before the others are told, and gets no callback about its
// own removal.
TEST_F(GameObjectTest, RemovingAComponentTellsTheOthersOnly)
{
    GameObject& gameObject = objects.MakeGameObject("g");
    RecordingComponent& stays = objects.AddComponent<RecordingComponent>(gameObject);
    RecordingComponent& goes = objects.AddComponent<RecordingComponent>(gameObject);
    // Drops what the set-up recorded, so that only the removal is counted.
    GetJournal().clear();
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&goes));
    // The removed component is only detached, not destroyed, so it can still be read here. The two
    // entries left are the transform and the component that stays.
    EXPECT_EQ(goes.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 2u);
    // The journal value is the instance ID of the component that went, not of the one that was
    // told.
    EXPECT_EQ(Values(JournalEntry::kDidRemoveComponent, stays.GetInstanceID()), std::vector<int32_t>{goes.GetInstanceID()});
    EXPECT_TRUE(Values(JournalEntry::kDidRemoveComponent, goes.GetInstanceID()).empty());
}

// Layer and tag changes reach components through the same callback, so the counts below add up
// over both.
TEST_F(GameObjectTest, LayersAndTags)
{
    GameObject& gameObject = objects.MakeGameObject("g");
    RecordingComponent& watcher = objects.AddComponent<RecordingComponent>(gameObject);
    LogRecorder log;
    GetJournal().clear();
    // One past kMaxLayer. The call must log, keep the old layer 0 and tell no component.
    gameObject.SetLayer(32);
    EXPECT_EQ(gameObject.GetLayer(), 0u);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"A game object can only be in one layer. The layer needs to be in the range [0...31]"});
    EXPECT_TRUE(Values(JournalEntry::kLayersChanged, watcher.GetInstanceID()).empty());
    gameObject.SetLayer(31);
    EXPECT_EQ(gameObject.GetLayer(), 31u);
    EXPECT_EQ(Values(JournalEntry::kLayersChanged, watcher.GetInstanceID()).size(), 1u);

    const ActiveGameObjectLists& lists = *GetActiveGameObjectLists();
    EXPECT_TRUE(InList(lists.untagged, gameObject));
    // Going from tag 0 to 5 moves the object's node from the untagged to the tagged list. It also
    // raises the callback count from 1 to 2, the first having come from SetLayer(31).
    gameObject.SetTag(5);
    EXPECT_TRUE(InList(lists.tagged, gameObject));
    EXPECT_FALSE(InList(lists.untagged, gameObject));
    EXPECT_EQ(Values(JournalEntry::kLayersChanged, watcher.GetInstanceID()).size(), 2u);
    // Tag 0 has to bring the node back, since the untagged list is defined by that value.
    gameObject.SetTag(0);
    EXPECT_TRUE(InList(lists.untagged, gameObject));
}

// Activation sets the state of the whole subtree first and wakes components afterwards, so an
// awake callback can rely on the active state of other objects in the subtree.
TEST_F(GameObjectTest, ActivationAwakesTheWholeHierarchyAfterItHasItsState)
{
    GameObject& parent = objects.MakeGameObject("parent", false);
    GameObject& child = objects.MakeGameObject("child", false);
    child.QueryTransform()->SetParent(parent.QueryTransform());
    RecordingComponent& parentComponent = objects.AddComponent<RecordingComponent>(parent);
    RecordingComponent& childComponent = objects.AddComponent<RecordingComponent>(child);
    // Each component watches the other's object. Whichever wakes first would see the other still
    // inactive if state and awake were handled one object at a time.
    parentComponent.watched = &child;
    childComponent.watched = &parent;
    GetJournal().clear();

    // Only the child's own flag changes. Its active-in-hierarchy answer stays false because the
    // parent is inactive.
    child.Activate();
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_TRUE(GetJournal().empty()) << "nothing wakes under an inactive parent";

    parentComponent.activeAtAwake.clear();
    parentComponent.watchedActiveAtAwake.clear();
    // Wakes the child too, because its own flag was set above.
    parent.Activate();
    EXPECT_EQ(Values(JournalEntry::kAwake, parentComponent.GetInstanceID()), std::vector<int32_t>{kActivateAwakeFromLoad});
    EXPECT_EQ(Values(JournalEntry::kAwake, childComponent.GetInstanceID()), std::vector<int32_t>{kActivateAwakeFromLoad});
    EXPECT_EQ(parentComponent.watchedActiveAtAwake, std::vector<bool>{true});
    EXPECT_EQ(childComponent.watchedActiveAtAwake, std::vector<bool>{true});

    const ActiveGameObjectLists& lists = *GetActiveGameObjectLists();
    EXPECT_TRUE(InList(lists.untagged, child));
    GetJournal().clear();
    // The operation value is handed down unchanged: 7 must arrive at the parent's and at the
    // child's component.
    parent.Deactivate(7);
    EXPECT_EQ(Values(JournalEntry::kDeactivate, parentComponent.GetInstanceID()), std::vector<int32_t>{7});
    EXPECT_EQ(Values(JournalEntry::kDeactivate, childComponent.GetInstanceID()), std::vector<int32_t>{7});
    EXPECT_FALSE(InList(lists.untagged, child));
    EXPECT_FALSE(InList(lists.untagged, parent));
    // Deactivating the parent leaves the child's own flag alone, so the child is inactive only
    // through its parent.
    EXPECT_TRUE(child.IsSelfActive());
}

// Two refusals are covered: a change made from inside a running pass, and an activation after
// destruction has begun.
TEST_F(GameObjectTest, RefusedActivations)
{
    GameObject& gameObject = objects.MakeGameObject("g");
    RecordingComponent& component = objects.AddComponent<RecordingComponent>(gameObject);
    // Runs while the object's deactivation pass is under way, so the nested SetActive(true) must
    // be turned down with a message.
    component.onDeactivate = [](RecordingComponent& self) { self.GetGameObject().SetActive(true); };
    LogRecorder log;
    gameObject.SetActive(false);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"GameObject is already being activated or deactivated."});
    // Without the hook, no nested call can add a message to the second half.
    component.onDeactivate = nullptr;

    gameObject.SetActive(false);
    // Marks the object as being destroyed. From then on Activate only logs and the object stays
    // inactive.
    gameObject.WillDestroyGameObject();
    log.Clear();
    gameObject.Activate();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"GameObjects can not be made active when they are being destroyed."});
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
}

// Moving a transform while its parent's pass is walking the children would change the hierarchy
// under that walk, so SetParent returns false and leaves the parent as it was.
TEST_F(GameObjectTest, ReparentingDuringActivationIsRefused)
{
    GameObject& parent = objects.MakeGameObject("parent");
    GameObject& child = objects.MakeChild(parent, "child");
    GameObject& elsewhere = objects.MakeGameObject("elsewhere");
    RecordingComponent& component = objects.AddComponent<RecordingComponent>(child);
    // Starts as true, so the test also fails when the hook never runs.
    bool result = true;
    component.onDeactivate = [&](RecordingComponent& self)
    { result = self.GetGameObject().QueryTransform()->SetParent(elsewhere.QueryTransform()); };
    LogRecorder log;
    // The pass starts at the parent and reaches the child's component, whose hook then tries to
    // move the child away.
    parent.SetActive(false);
    EXPECT_FALSE(result);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Cannot change GameObject hierarchy while activating or deactivating the parent."});
    EXPECT_EQ(child.QueryTransform()->GetParent(), parent.QueryTransform());
}

// A component that cannot be enabled or disabled counts as enabled. SetEnabled(false) logs a
// message naming the class and changes nothing.
TEST_F(GameObjectTest, SetEnabledOnAPlainComponentWarns)
{
    GameObject& gameObject = objects.MakeGameObject("g");
    SilentComponent& component = objects.AddComponent<SilentComponent>(gameObject);
    LogRecorder log;
    EXPECT_FALSE(component.CanBeEnabled());
    component.SetEnabled(false);
    EXPECT_TRUE(component.GetEnabled());
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{
                  "Component of class 'SilentComponent' does not support SetEnabled calls. Do not call SetEnabled on this class."});
}

// Six entries go in and three come out: the second entry of the same component, the null one and
// the foreign one are removed, while the broken one is repaired and the transform moves to the
// front.
TEST_F(GameObjectTest, LoadRepairsOfTheComponentList)
{
    // Entries as a load may leave them: a duplicate, a missing one, a broken back
    // reference, a foreign component, and the transform not first.
    GameObject& gameObject = objects.MakeGameObject("loaded", false);
    // Inactive like the loaded object; it is here only to give the foreign component another
    // owner.
    GameObject& foreignOwner = objects.MakeGameObject("owner", false);
    Transform* transform = gameObject.QueryTransform();
    RecordingComponent& duplicated = MakeLoose<RecordingComponent>();
    SilentComponent& broken = MakeLoose<SilentComponent>();
    SilentComponent& foreign = MakeLoose<SilentComponent>();
    // The back reference decides between repair and removal. This component names another owner
    // and is removed from the list, while the broken one names no owner and is given this one.
    foreign.SetGameObjectInternal(&foreignOwner);
    GameObject::Container& list = gameObject.GetComponentContainerInternal();
    // Drops the entries only. The transform still points back to its game object, so it needs no
    // repair when it is listed again.
    list.clear();
    // The null entry gets type index 0, the same value ComponentPair stores after reading a
    // reference that resolves to nothing.
    for (Korva::Component* component : {static_cast<Korva::Component*>(&duplicated), static_cast<Korva::Component*>(transform),
                                        static_cast<Korva::Component*>(&duplicated), static_cast<Korva::Component*>(nullptr),
                                        static_cast<Korva::Component*>(&broken), static_cast<Korva::Component*>(&foreign)})
        list.push_back(ComponentPair{component != nullptr ? static_cast<int32_t>(component->GetRuntimeTypeIndex()) : 0, component});
    // With a correct back reference, being listed twice is the only thing wrong with this
    // component.
    duplicated.SetGameObjectInternal(&gameObject);

    LogRecorder log;
    gameObject.CheckConsistency();
    // The messages follow the order of the entries in the list: duplicate, null, broken, foreign.
    // Moving the transform to the front logs nothing.
    const std::vector<std::string> expected = {
        "Object GameObject (named 'loaded') has multiple entries of the same RecordingComponent component. Removing it!",
        "Component could not be loaded when loading game object. Cleaning up!",
        "Component (SilentComponent) has a broken GameObject reference. Fixing!",
        "Failed to load component (SilentComponent)! Removing it!",
    };
    EXPECT_EQ(log.Messages(), expected);
    // A fatal assertion, because the lines below index the list without a range check of their
    // own.
    ASSERT_EQ(gameObject.GetComponentCount(), 3u);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), transform);
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &duplicated);
    EXPECT_EQ(gameObject.GetComponentAtIndex(2), &broken);
    EXPECT_EQ(broken.GetGameObjectPtr(), &gameObject);
    EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(1), static_cast<int32_t>(duplicated.GetRuntimeTypeIndex()));
    // The removed component is not handed over: it gets new hide flags but keeps the owner it had.
    EXPECT_EQ(foreign.GetHideFlags(), 61u);
    EXPECT_EQ(foreign.GetGameObjectPtr(), &foreignOwner);

    // A component its game object does not list joins it.
    SilentComponent& stray = MakeLoose<SilentComponent>();
    // Only the component knows about the link; the game object's list has no entry for it. The
    // repair therefore has to start from the component.
    stray.SetGameObjectInternal(&gameObject);
    log.Clear();
    stray.CheckConsistency();
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"CheckConsistency: GameObject does not reference component SilentComponent. Fixing."});
    // Appended behind the three entries that survived above, so its index is 3.
    EXPECT_EQ(gameObject.GetComponentIndex(&stray), 3);
}

// The added transform has to go in front of components already listed, and adding it must log
// nothing beyond the one message.
TEST_F(GameObjectTest, AMissingTransformIsAddedWithItsOwnMessageOnly)
{
    GameObject& gameObject = objects.MakeGameObject("bare", false);
    SilentComponent& other = objects.AddComponent<SilentComponent>(gameObject);
    Transform* original = gameObject.QueryTransform();
    // Index 0 is the transform, which leaves the object with the other component alone.
    gameObject.RemoveComponentAtIndex(0);
    LogRecorder log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Transform component could not be found on game object. Adding one!"});
    ASSERT_EQ(gameObject.GetComponentCount(), 2u);
    EXPECT_NE(gameObject.QueryTransform(), nullptr);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), gameObject.QueryTransform());
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &other);
    // The detached transform is still alive, so its address cannot have been used again and a
    // different pointer means a new transform.
    EXPECT_NE(gameObject.QueryTransform(), original);
}

// The merge has to keep the transform of the more derived class even though it is listed second,
// and move over everything the plain one held.
TEST_F(GameObjectTest, TwoTransformsOfDifferentClassesMergeIntoTheRectTransform)
{
    GameObject& parent = objects.MakeGameObject("parent");
    GameObject& gameObject = objects.MakeChild(parent, "twice");
    GameObject& childObject = objects.MakeChild(gameObject, "child");
    Transform& plain = *gameObject.QueryTransform();
    // A position that the other transform does not have by itself, so finding it there later shows
    // that it was copied.
    plain.SetLocalPosition({4, 5, 6});
    Transform& rect = static_cast<Transform&>(objects.AddComponentOfClass(gameObject, TestRectTransform::GetClassRecordStatic()));
    // Makes sure the kept transform really starts in second place, as otherwise the merge result
    // would prove little.
    ASSERT_EQ(gameObject.GetComponentAtIndex(1), &rect);

    LogRecorder log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"GameObject has multiple Transform components! Merged into single one."});
    ASSERT_EQ(gameObject.QueryTransform(), &rect);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &rect);
    EXPECT_EQ(gameObject.GetComponentCount(), 1u);
    // The links must be right in both directions: the kept transform has the parent and the child,
    // and the parent's child slot now leads to the kept transform.
    EXPECT_EQ(rect.GetParent(), parent.QueryTransform());
    ASSERT_EQ(rect.GetChildrenCount(), 1u);
    EXPECT_EQ(&rect.GetChild(0), childObject.QueryTransform());
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(&parent.QueryTransform()->GetChild(0), &rect);
    // The kept transform has to join the parent's hierarchy and not stay in one of its own.
    EXPECT_EQ(rect.GetHierarchy(), parent.QueryTransform()->GetHierarchy());
}

// Found by fuzzing the scene load: the merge built a hierarchy over a loaded
// child list that still held a child which could not be loaded.
TEST_F(GameObjectTest, TwoLoadedTransformsMergeWhenOneListsAChildThatCouldNotBeLoaded)
{
    GameObject& parent = objects.MakeGameObject("parent");
    GameObject& gameObject = objects.MakeChild(parent, "twice");
    GameObject& childObject = objects.MakeChild(gameObject, "child");
    Transform& first = *gameObject.QueryTransform();
    Transform& second = static_cast<Transform&>(objects.AddComponentOfClass(gameObject, Transform::GetClassRecordStatic()));
    // As read from a file: no hierarchy yet, and a child link that resolved to nothing.
    TransformHierarchy::WriteBackLocalTRS(second);
    // The same null link a load leaves when a child cannot be resolved, pushed past the checks of
    // SetParent.
    second.GetChildrenInternal().push_back(nullptr);

    LogRecorder log;
    gameObject.CheckConsistency();
    // The order matters: the null child is dropped first, and only then are the two transforms
    // merged.
    const std::vector<std::string> expected = {"CheckConsistency: Transform child can't be loaded",
                                               "GameObject has multiple Transform components! Merged into single one."};
    EXPECT_EQ(log.Messages(), expected);
    ASSERT_EQ(gameObject.GetComponentCount(), 1u);
    // Both are plain transforms here, and the one at index 0 is kept together with its parent and
    // its child.
    EXPECT_EQ(gameObject.QueryTransform(), &first);
    ASSERT_EQ(first.GetChildrenCount(), 1u);
    EXPECT_EQ(&first.GetChild(0), childObject.QueryTransform());
    EXPECT_EQ(first.GetParent(), parent.QueryTransform());
    EXPECT_EQ(first.GetHierarchy(), parent.QueryTransform()->GetHierarchy());
}

// For a persistent object the check only reports the extra transform and keeps both entries.
TEST_F(GameObjectTest, APersistentGameObjectWithTwoTransformsIsLeftAlone)
{
    GameObject& gameObject = objects.MakeGameObject("prefab", false);
    objects.AddComponentOfClass(gameObject, Transform::GetClassRecordStatic());
    // Set just before the check, so that the object is put together as an ordinary one.
    SetIsPersistent(&gameObject, true);
    LogRecorder log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Prefab has multiple Transform components! Removing them automatically would not be safe."});
    EXPECT_EQ(gameObject.GetComponentCount(), 2u);
    // Set back before the fixture is torn down. The checks above are EXPECT and not ASSERT, so
    // this line is reached even when one of them fails.
    SetIsPersistent(&gameObject, false);
}

namespace
{
// The stored form before version 5: components as pairs of a class identifier and
// the component.
template <int Version> struct OldGameObject
{
    // The same type name as the real class, so that a tree generated from this struct describes a
    // GameObject.
    static const char* GetTypeString() { return "GameObject"; }
    // The members repeat the field names and the order used by GameObject::Transfer.
    std::vector<std::pair<int32_t, PPtr<Korva::Component>>> m_Component;
    // Layer, name and tag differ from those of a new object, so a field that was not read shows up
    // in the checks.
    uint32_t m_Layer = 3;
    EngineString m_Name = "old";
    uint16_t m_Tag = 2;
    // Stored as inactive, so that an active object after a read of version 3 can only come from
    // the rule for persistent objects.
    bool m_IsActive = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version picks the branches in GameObject::Transfer: 4 and 3 both take the old
        // component pairs, but only 3 reaches the rule that sets the active flag.
        transfer.SetVersion(Version);
        KORVA_TRANSFER(m_Component);
        KORVA_TRANSFER(m_Layer);
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_Tag);
        KORVA_TRANSFER(m_IsActive);
    }
};
} // namespace

// Writes an object, reads it into a second one and compares the fields, then checks the exact size
// of the form without components.
TEST_F(GameObjectTest, TheStoredFormRoundTrips)
{
    GameObject& gameObject = objects.MakeGameObject("stored");
    SilentComponent& component = objects.AddComponent<SilentComponent>(gameObject);
    gameObject.SetLayer(9);
    gameObject.SetTag(4);

    MemoryStream stream;
    stream.Write(gameObject);
    GameObject& read = static_cast<GameObject&>(objects.MakeObject(GameObject::GetClassRecordStatic()));
    // The read must use up exactly the bytes written; a different count means that reading and
    // writing disagree on the layout.
    EXPECT_EQ(stream.Read(read), stream.Bytes().size());
    ASSERT_EQ(read.GetComponentCount(), 2u);
    // References resolve to live objects, so the second object lists the very same components and
    // not copies.
    EXPECT_EQ(read.GetComponentAtIndex(0), gameObject.QueryTransform());
    EXPECT_EQ(read.GetComponentAtIndex(1), &component);
    // The type index is not stored. ComponentPair::Transfer takes it from the component's class
    // after the read.
    EXPECT_EQ(read.GetComponentTypeIndexAtIndex(1), SilentComponent::GetClassRecordStatic().runtimeTypeIndex);
    EXPECT_EQ(read.GetLayer(), 9u);
    EXPECT_EQ(read.GetTag(), 4u);
    EXPECT_TRUE(read.IsSelfActive());
    EXPECT_STREQ(read.GetName(), "stored");
    // These components belong to the first object. The list is emptied so that the second one does
    // not still refer to them at clean-up.
    read.GetComponentContainerInternal().clear();

    // Without game-object references the list is left out: the layer (4), the
    // name (count, six bytes, alignment: 12), the tag (2) and the flag (1).
    MemoryStream withoutComponents;
    withoutComponents.Write(gameObject, kTransferSkipGameObjectReference);
    EXPECT_EQ(withoutComponents.Bytes().size(), 19u);
    // Layer 9 comes first, lowest byte first. The explicit length 4 is needed because the literal
    // holds zero bytes, at which the string would otherwise end.
    EXPECT_EQ(withoutComponents.Bytes().substr(0, 4), std::string("\x09\0\0\0", 4));
}

// Old pairs are read through a type tree that describes the stored layout, and the class
// identifier in each pair is ignored.
TEST_F(GameObjectTest, AConvertingReadOfVersionFourKeepsTheComponentsThatResolve)
{
    SilentComponent& component = MakeLoose<SilentComponent>();
    OldGameObject<4> old;
    // The second reference leads to no object and is dropped, so one of the two pairs is left.
    old.m_Component = {{114, PPtr<Korva::Component>(component.GetInstanceID())}, {23, PPtr<Korva::Component>(-999998)}};
    TypeTree tree;
    GenerateTypeTree(old, tree, 0);
    MemoryStream stream;
    stream.Write(old);

    // Even a transfer that skips references reads the old pairs.
    GameObject& read = static_cast<GameObject&>(objects.MakeObject(GameObject::GetClassRecordStatic()));
    // GameObject::Transfer tests the version before the skip flag, so the flag has no effect on
    // the old pairs.
    stream.ConvertingRead(read, tree, kTransferSkipGameObjectReference);
    ASSERT_EQ(read.GetComponentCount(), 1u);
    EXPECT_EQ(read.GetComponentAtIndex(0), &component);
    // Taken from the class of the resolved component, not from the 114 stored beside it.
    EXPECT_EQ(read.GetComponentTypeIndexAtIndex(0), SilentComponent::GetClassRecordStatic().runtimeTypeIndex);
    EXPECT_EQ(read.GetLayer(), 3u);
    EXPECT_EQ(read.GetTag(), 2u);
    EXPECT_STREQ(read.GetName(), "old");
    EXPECT_FALSE(read.IsSelfActive()) << "version 4 keeps the stored flag";
    read.GetComponentContainerInternal().clear();

    // Version 3 and older: a persistent game object is taken as active.
    OldGameObject<3> older;
    // The tree is generated again because it has to match the version of the bytes that are read
    // with it.
    GenerateTypeTree(older, tree, 0);
    MemoryStream olderStream;
    olderStream.Write(older);
    GameObject& persistent = static_cast<GameObject&>(objects.MakeObject(GameObject::GetClassRecordStatic()));
    // Has to come before the read, because Transfer asks IsPersistent() while it runs.
    SetIsPersistent(&persistent, true);
    olderStream.ConvertingRead(persistent, tree);
    // The stored flag is false, and the rule for version 3 and older overrides it.
    EXPECT_TRUE(persistent.IsSelfActive());
    SetIsPersistent(&persistent, false);
}
