/*
 * Checks Transform through its public calls: reparenting, sibling order, setters and their
 * messages, loading and repair, path lookup, and binding cloned slots. The fixture builds small
 * trees of game objects and attaches recording components, whose received messages land in one
 * shared journal. A typical test builds the tree, adds the recorders, clears the journal, makes
 * one change, and then reads the journal and runs CheckHierarchyInvariants, which returns an empty
 * string when it finds nothing wrong. Since the journal is shared, set-up messages would count as
 * results if it weren't cleared at that point.
 */
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Transform/Tests/Common/HierarchyInvariants.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformPath.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
// The comma expression runs the installation while the program's static objects are set up, before
// any test body; the value true only gives the variable something to hold.
const bool s_TransformEnvironment = (InstallObjectModelTestEnvironment(), true);

// Each test gets a new fixture, but the journal is not a member of it, so tests that read it clear
// it themselves.
class TransformTest : public ::testing::Test
{
protected:
    // Without a parent the new object becomes a root, otherwise a child of the parent's game
    // object. Names need not be unique, which the path test makes use of.
    Transform& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& gameObject = parent != nullptr ? objects.MakeChild(*parent->GetGameObjectPtr(), name) : objects.MakeGameObject(name);
        return *gameObject.QueryTransform();
    }
    RecordingComponent& Record(Transform& transform) { return objects.AddComponent<RecordingComponent>(*transform.GetGameObjectPtr()); }

    // The change flags each recording component received since the journal was cleared.
    static std::vector<std::pair<InstanceID, int32_t>> ChangeFlags()
    {
        std::vector<std::pair<InstanceID, int32_t>> out;
        for (const JournalEntry& entry : GetJournal())
        {
            if (entry.kind == JournalEntry::kTransformChanged)
                out.emplace_back(entry.component, entry.value);
        }
        return out;
    }
    static int Count(JournalEntry::Kind kind, InstanceID component)
    {
        int n = 0;
        for (const JournalEntry& entry : GetJournal())
            n += entry.kind == kind && entry.component == component ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the objects go first, while the scene roots still
    // exist.
    FakeSceneRoots scenes;
    TestObjects objects;
};
} // namespace

// SetParent returns true for the father it already has, since the requested state holds, and false
// for the transform itself or one of its descendants. Both outcomes leave links and journal
// untouched.
TEST_F(TransformTest, SetParentRefusesCyclesAndIgnoresTheCurrentFather)
{
    Transform& root = Make("root");
    Transform& child = Make("child", &root);
    Transform& grandchild = Make("grandchild", &child);
    RecordingComponent& watcher = Record(child);
    GetJournal().clear();

    EXPECT_TRUE(child.SetParent(&root));
    EXPECT_TRUE(GetJournal().empty()) << "reparenting to the current father sends nothing";
    EXPECT_FALSE(child.SetParent(&grandchild));
    EXPECT_FALSE(child.SetParent(&child));
    EXPECT_EQ(child.GetParent(), &root);
    EXPECT_TRUE(GetJournal().empty());
    EXPECT_EQ(CheckHierarchyInvariants(root), "");
    (void)watcher;
}

TEST_F(TransformTest, ReparentingMovesSlotsBetweenHierarchiesAndScenes)
{
    Transform& a = Make("a");
    Transform& b = Make("b");
    Transform& b1 = Make("b1", &b);
    Make("b2", &b1);
    // Kept only to compare addresses. Once b has joined the other tree, this pointer must not be
    // followed.
    TransformHierarchy* hierarchyOfB = b.GetHierarchy();
    EXPECT_TRUE(TransformRootList::IsLinked(b));
    EXPECT_EQ(b.GetScene(), &scenes.active);

    // A root joins another tree: its hierarchy goes, it leaves the scene's list.
    EXPECT_TRUE(b.SetParent(&a));
    EXPECT_EQ(b.GetHierarchy(), a.GetHierarchy());
    EXPECT_NE(b.GetHierarchy(), hierarchyOfB);
    EXPECT_FALSE(TransformRootList::IsLinked(b));
    EXPECT_EQ(CheckHierarchyInvariants(a), "");
    // The four slots are a, b, b1 and b2: the whole subtree moved, not just b.
    EXPECT_EQ(a.GetHierarchy()->GetUsedCount(), 4u);

    // A subtree leaves: a hierarchy of exactly its size, a root of the father's scene.
    scenes.newest = &scenes.loading;
    EXPECT_TRUE(b1.SetParent(nullptr));
    EXPECT_EQ(b1.GetHierarchy()->m_Capacity, 2u);
    EXPECT_EQ(CheckHierarchyInvariants(b1), "");
    EXPECT_EQ(CheckHierarchyInvariants(a), "");
    EXPECT_EQ(b1.GetScene(), &scenes.active) << "the old father's scene, not the newest one";
    EXPECT_TRUE(TransformRootList::IsLinked(b1));
}

// The root and its nine children fill a capacity of 10. Three more transforms need 13 slots, and
// twice that is the 26 expected.
TEST_F(TransformTest, AFullHierarchyGrowsToTwiceWhatItNeeds)
{
    Transform& root = Make("root");
    for (int i = 0; i < 9; ++i)
        Make("child", &root);
    TransformHierarchy::Reallocate(root, 10);
    ASSERT_EQ(root.GetHierarchy()->m_Capacity, 10u);
    ASSERT_EQ(root.GetHierarchy()->GetUsedCount(), 10u);

    Transform& other = Make("other");
    // The inner call runs first, so this builds the chain other, y, x.
    Make("x", &Make("y", &other));
    ASSERT_EQ(other.GetHierarchy()->GetUsedCount(), 3u);
    EXPECT_TRUE(other.SetParent(&root));
    EXPECT_EQ(root.GetHierarchy()->m_Capacity, 26u);
    EXPECT_EQ(CheckHierarchyInvariants(root), "");
}

TEST_F(TransformTest, SiblingIndexOutOfRangeMeansLastAndTheCurrentPositionDoesNothing)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    Transform& c = Make("c", &root);
    // Gives a a child, so that moving a has to carry a subtree of two slots instead of a single
    // one.
    Make("a1", &a);
    RecordingComponent& watcher = Record(root);
    auto names = [&root]()
    {
        std::string s;
        for (size_t i = 0; i < root.GetChildrenCount(); ++i)
            s += root.GetChild(i).GetName();
        return s;
    };

    struct Case
    {
        Transform* moved;
        int32_t index;
        const char* order;
    };
    // The cases share one tree, each starting from the order the previous one left: abc, bca, bac,
    // bac, cba, cab, cba. Moving or removing a row changes what the later ones should expect. Both
    // 7 and -1 are out of range for three children and mean the last place.
    const Case cases[] = {{&a, 7, "bca"}, {&c, -1, "bac"}, {&b, 0, "bac"}, {&c, 0, "cba"}, {&a, 1, "cab"}, {&a, 2, "cba"}};
    for (const Case& test : cases)
    {
        GetJournal().clear();
        test.moved->SetSiblingIndex(test.index, true);
        EXPECT_EQ(names(), test.order) << test.moved->GetName() << " to " << test.index;
        EXPECT_EQ(CheckHierarchyInvariants(root), "");
    }
    // The unchanged case sent nothing; a real move tells the father.
    GetJournal().clear();
    // The table ends with the order cba, so b already stands at index 1 and nothing is sent.
    // Moving it to the front gives bca and one message to the father.
    b.SetSiblingIndex(1, true);
    EXPECT_EQ(Count(JournalEntry::kChildrenChanged, watcher.GetInstanceID()), 0);
    b.SetAsFirstSibling();
    EXPECT_EQ(Count(JournalEntry::kChildrenChanged, watcher.GetInstanceID()), 1);
}

// The descendant column follows from the own one: own | 0x1 | 0x10. A local rotation sends 0x2 to
// the transform itself and 0x13 to the child, because turning a father also moves what hangs below
// it.
TEST_F(TransformTest, SettersSendTheirFlagsToTheTransformAndItsDescendants)
{
    Transform& root = Make("root");
    Transform& child = Make("child", &root);
    const InstanceID rootWatcher = Record(root).GetInstanceID();
    const InstanceID childWatcher = Record(child).GetInstanceID();
    Transform& other = Make("other");

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int32_t own;
        int32_t descendant;
    };
    // This quaternion already has length 1 (0.36 + 0.64), so normalizing it doesn't alter the
    // value in any way that matters when it is set again.
    const Quaternionf turned(0, 0.6f, 0, 0.8f);
    // The rows build on one another. The row "local values" passes the scale {2, 2, 2} that an
    // earlier row has set, so it gets 0x3 without 0x8; the next row changes only the scale and
    // gets 0xB. Reordering them would make the expected flags wrong.
    const Case cases[] = {
        {"local position",
         [&] {
             root.SetLocalPosition({1, 2, 3});
         },
         0x1, 0x11},
        {"local rotation", [&] { root.SetLocalRotation(turned); }, 0x2, 0x13},
        {"local scale",
         [&] {
             root.SetLocalScale({2, 2, 2});
         },
         0xB, 0x1B},
        {"world position",
         [&] {
             root.SetPosition({5, 5, 5});
         },
         0x1, 0x11},
        {"both",
         [&] {
             root.SetPositionAndRotation({0, 0, 0}, Quaternionf::identity());
         },
         0x3, 0x13},
        {"local values",
         [&] {
             root.SetLocalTRS({1, 1, 1}, turned, {2, 2, 2});
         },
         0x3, 0x13},
        {"local values with scale",
         [&] {
             root.SetLocalTRS({1, 1, 1}, turned, {1, 1, 1});
         },
         0xB, 0x1B},
        {"parent", [&] { root.SetParent(&other); }, 0x4B, 0x5B},
    };
    for (const Case& test : cases)
    {
        GetJournal().clear();
        test.change();
        // Two recorders give two entries, the root's before the child's: a father hears of a
        // change before its descendants.
        const auto flags = ChangeFlags();
        ASSERT_EQ(flags.size(), 2u) << test.what;
        EXPECT_EQ(flags[0], std::make_pair(rootWatcher, test.own)) << test.what;
        EXPECT_EQ(flags[1], std::make_pair(childWatcher, test.descendant)) << test.what;
        GetJournal().clear();
        // The same change a second time has to find the value in place and stay silent, including
        // SetParent with the father it now has.
        test.change();
        EXPECT_TRUE(ChangeFlags().empty()) << test.what << ": the same value again sends nothing";
    }
    EXPECT_EQ(CheckHierarchyInvariants(other), "");
}

// Pins the full order of a move. Each of the three stages covers the moved subtree from the top
// down before the next begins. The two fathers are told last, the old one first, and get none of
// the other messages.
TEST_F(TransformTest, ReparentingTellsBothFathersAndTheMovedSubtree)
{
    Transform& from = Make("from");
    Transform& to = Make("to");
    Transform& moved = Make("moved", &from);
    Transform& below = Make("below", &moved);
    const InstanceID fromWatcher = Record(from).GetInstanceID();
    const InstanceID toWatcher = Record(to).GetInstanceID();
    const InstanceID movedWatcher = Record(moved).GetInstanceID();
    const InstanceID belowWatcher = Record(below).GetInstanceID();
    GetJournal().clear();

    ASSERT_TRUE(moved.SetParent(&to, Transform::kLocalPositionStays));
    // Only kind and receiver are kept, as this test is about order; the flag values are checked in
    // the setter test.
    std::vector<std::pair<JournalEntry::Kind, InstanceID>> seen;
    for (const JournalEntry& entry : GetJournal())
        seen.emplace_back(entry.kind, entry.component);
    const std::vector<std::pair<JournalEntry::Kind, InstanceID>> expected = {
        {JournalEntry::kBeforeParentChanged, movedWatcher}, {JournalEntry::kBeforeParentChanged, belowWatcher},
        {JournalEntry::kTransformChanged, movedWatcher},    {JournalEntry::kTransformChanged, belowWatcher},
        {JournalEntry::kParentChanged, movedWatcher},       {JournalEntry::kParentChanged, belowWatcher},
        {JournalEntry::kChildrenChanged, fromWatcher},      {JournalEntry::kChildrenChanged, toWatcher},
    };
    EXPECT_EQ(seen, expected);
}

// The flush joins a transform's own pending flags with what comes from above. turned has 0x2
// pending and inherits 0x1, which gives 0x3; still has nothing pending and gets 0x11, the usual
// value for a descendant of a moved father.
TEST_F(TransformTest, PendingFlagsCombineDownTheSubtreeWhenFlushed)
{
    Transform& root = Make("root");
    Transform& turned = Make("turned", &root);
    Transform& still = Make("still", &root);
    const InstanceID rootWatcher = Record(root).GetInstanceID();
    const InstanceID turnedWatcher = Record(turned).GetInstanceID();
    const InstanceID stillWatcher = Record(still).GetInstanceID();
    GetJournal().clear();

    turned.SetLocalRotationWithoutNotification(Quaternionf(0, 0, 0.6f, 0.8f));
    root.SetLocalPositionWithoutNotification({1, 0, 0});
    EXPECT_TRUE(ChangeFlags().empty());
    root.FlushPendingChangeNotifications();
    const std::vector<std::pair<InstanceID, int32_t>> expected = {{rootWatcher, 0x1}, {turnedWatcher, 0x3}, {stillWatcher, 0x11}};
    EXPECT_EQ(ChangeFlags(), expected);
    const TransformHierarchy& h = *root.GetHierarchy();
    // The flush has to clear the pending flags, otherwise the second flush below would send the
    // same messages again.
    for (const Transform* t : {&root, &turned, &still})
        EXPECT_EQ(h.m_PendingChangeFlags[t->GetHierarchyIndex()], 0u);
    GetJournal().clear();
    root.FlushPendingChangeNotifications();
    EXPECT_TRUE(ChangeFlags().empty());
}

// The job setters, from two threads into two hierarchies, leave what the
// main-thread bulk setters leave: the values, the pending flags and the
// subtree's marks; the messages come only with the flush, as they would.
TEST_F(TransformTest, JobSettersFromOtherThreadsMatchTheBulkSetters)
{
    // A root with one child, and the recorder of each in the same order. The ids differ from tree
    // to tree, so results can only be compared by position.
    struct Tree
    {
        Transform* root;
        Transform* child;
        InstanceID watchers[2];
    };
    const auto makeTree = [&](const char* name)
    {
        Tree tree{&Make(name), nullptr, {}};
        tree.child = &Make("child", tree.root);
        tree.watchers[0] = Record(*tree.root).GetInstanceID();
        tree.watchers[1] = Record(*tree.child).GetInstanceID();
        return tree;
    };
    const Vector3f position(1, 2, 3);
    // This quaternion has length 2 (1.44 + 2.56 = 4), so the test also covers how both setter
    // paths treat input that isn't normalized.
    const Quaternionf rotation(0, 0, 1.2f, 1.6f);
    const Vector3f scale(2, 2, 3);
    Tree reference = makeTree("reference");
    Tree jobs[2] = {makeTree("first"), makeTree("second")};
    GetJournal().clear();

    reference.child->SetLocalPositionWithoutNotification(position);
    reference.child->SetLocalRotationWithoutNotification(rotation);
    reference.root->SetLocalScaleWithoutNotification(scale);
    std::vector<std::thread> workers;
    // The threads hold references to the tree and the values, which is valid because all of those
    // outlive the joins below. Each thread writes to its own hierarchy only.
    for (Tree& tree : jobs)
        workers.emplace_back(
            [&tree, &position, &rotation, &scale]
            {
                tree.child->SetLocalPositionFromJob(position);
                tree.child->SetLocalRotationFromJob(rotation);
                tree.root->SetLocalScaleFromJob(scale);
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(ChangeFlags().empty());

    const TransformHierarchy& expected = *reference.root->GetHierarchy();
    // The lambda is called on the spot, so the flags can be const although getting them takes
    // three steps.
    const std::vector<std::pair<InstanceID, int32_t>> referenceFlags = [&]
    {
        GetJournal().clear();
        reference.root->FlushPendingChangeNotifications();
        return ChangeFlags();
    }();
    ASSERT_EQ(referenceFlags.size(), 2u);
    for (Tree& tree : jobs)
    {
        const TransformHierarchy& h = *tree.root->GetHierarchy();
        for (const Transform* t : {tree.root, tree.child})
        {
            const int32_t slot = t->GetHierarchyIndex();
            // The reference has been flushed by now and this tree has not, so the comparison also
            // relies on the flush leaving the system marks as they were.
            EXPECT_EQ(h.m_SystemChanged[slot], expected.m_SystemChanged[slot]);
            EXPECT_EQ(h.m_ScaleKinds[slot], expected.m_ScaleKinds[slot]);
        }
        EXPECT_EQ(h.m_ChangedSystems, expected.m_ChangedSystems);
        EXPECT_EQ(tree.child->GetLocalPosition(), position);
        // Compared with the reference's stored value, not with the input, because the input isn't
        // of unit length.
        EXPECT_EQ(tree.child->GetLocalRotation(), reference.child->GetLocalRotation());
        EXPECT_EQ(tree.root->GetLocalScale(), scale);
        GetJournal().clear();
        tree.root->FlushPendingChangeNotifications();
        // Pairs this tree's own recorder ids with the flags the reference received, root first and
        // child second.
        const std::vector<std::pair<InstanceID, int32_t>> flushed = {{tree.watchers[0], referenceFlags[0].second},
                                                                     {tree.watchers[1], referenceFlags[1].second}};
        EXPECT_EQ(ChangeFlags(), flushed);
    }
}

// Every third transform hangs from the root and the others from the one made before, so the tree
// is both wide and deep: 67 branches of at most three levels.
TEST_F(TransformTest, ALargeSubtreeStillReceivesEveryMessage)
{
    Transform& root = Make("root");
    std::vector<InstanceID> watchers{Record(root).GetInstanceID()};
    Transform* parent = &root;
    for (int i = 1; i < 200; ++i)
    {
        Transform& t = Make("t", i % 3 == 0 ? &root : parent);
        watchers.push_back(Record(t).GetInstanceID());
        parent = &t;
    }
    GetJournal().clear();
    root.SetLocalPosition({0, 1, 0});
    const auto flags = ChangeFlags();
    ASSERT_EQ(flags.size(), 200u);
    // Starts at 1 because the first entry is the root's own, which lacks the 0x10 that descendants
    // get.
    for (size_t i = 1; i < flags.size(); ++i)
        EXPECT_EQ(flags[i].second, 0x11);
}

TEST_F(TransformTest, AwakeWithModeZeroTakesTheSerializedValuesAsTheEngineChange)
{
    GameObject& gameObject = objects.MakeGameObject("loaded", false);
    Transform& transform = *gameObject.QueryTransform();
    const InstanceID watcher = Record(transform).GetInstanceID();
    // Writes only the serialized fields; the values become the transform's local ones in the
    // hierarchy when it wakes.
    transform.SetSerializedLocalTRS({1, 2, 3}, Quaternionf::identity(), {1, 1, 2});
    GetJournal().clear();
    transform.AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(transform.GetHierarchy()->m_ScaleKinds[0], static_cast<uint32_t>(kTransformScaleUniform));
    // 0x8B is 0xB, the flags of a scale change in the setter test, plus 0x80.
    const std::vector<std::pair<InstanceID, int32_t>> expected = {{watcher, 0x8B}};
    EXPECT_EQ(ChangeFlags(), expected);
}

// Removal is one-sided here: the father's child list loses the transform at once, while the
// transform keeps its father pointer. The father gets a single message, although two transforms
// leave.
TEST_F(TransformTest, RemovalForDestructionFreesTheSlotsAndTellsTheFather)
{
    Transform& root = Make("root");
    Transform& doomed = Make("doomed", &root);
    Make("below", &doomed);
    Transform& kept = Make("kept", &root);
    const InstanceID watcher = Record(root).GetInstanceID();
    GetJournal().clear();
    doomed.RemoveFromParent(Transform::kRemoveFromHierarchy);
    EXPECT_EQ(root.GetChildrenCount(), 1u);
    EXPECT_EQ(&root.GetChild(0), &kept);
    EXPECT_EQ(doomed.GetParent(), &root) << "the father pointer stays for the destruction";
    EXPECT_EQ(Count(JournalEntry::kChildrenChanged, watcher), 1);
    // Out of the tree, the removed transforms are about to go; detach them so
    // that the invariants of what stays can be checked.
    doomed.SetParentInternal(nullptr);
    EXPECT_EQ(CheckHierarchyInvariants(root), "");
}

TEST_F(TransformTest, ConsistencyRepairsTheSerializedFieldsAndTheChildren)
{
    GameObject& parentObject = objects.MakeGameObject("parent", false);
    Transform& parent = *parentObject.QueryTransform();
    Transform& a = static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic()));
    Transform& b = static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic()));
    Transform& elsewhere = static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic()));
    a.SetParentInternal(&parent);
    b.SetParentInternal(&elsewhere);
    // A reference to the live list, so the checks after the repair see its result.
    Transform::TransformList& children = parent.GetChildrenInternal();
    children.clear();
    for (Transform* child : {&a, static_cast<Transform*>(nullptr), &a, &b})
        children.push_back(child);
    // Non-finite components become 0 one at a time and finite ones stay, so {NAN, 1, INFINITY}
    // turns into (0, 1, 0). A rotation of length zero can't be normalized and becomes the
    // identity.
    parent.SetSerializedLocalTRS({NAN, 1, INFINITY}, Quaternionf(0, 0, 0, 0), {1, -NAN, 1});

    LogRecorder log;
    parent.CheckConsistency();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], &a);
    // The duplicate is reported before the null entry, although the null stands ahead of the
    // second a in the list. The messages don't follow list order, and this comparison fixes the
    // order they do have.
    const std::vector<std::string> expected = {
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
        "CheckConsistency: Transform child can't be loaded",
        "CheckConsistency: Transform child has another parent",
    };
    EXPECT_EQ(log.Messages(), expected);
    EXPECT_EQ(parent.GetSerializedLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(parent.GetSerializedLocalScale(), Vector3f(1, 0, 1));
    EXPECT_EQ(parent.GetSerializedLocalRotation(), Quaternionf::identity());

    // A transform missing from its father's children is added there.
    Transform& lost = static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic()));
    lost.SetParentInternal(&parent);
    // This rotation only needs normalizing: (0, 0, 0, 2) divided by its length is the identity.
    lost.SetSerializedLocalTRS({}, Quaternionf(0, 0, 0, 2), {1, 1, 1});
    lost.CheckConsistency();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1], &lost);
    EXPECT_EQ(lost.GetSerializedLocalRotation(), Quaternionf::identity());
    // These links were set by hand, so they are taken apart by hand before the fixture destroys
    // the objects.
    for (Transform* child : {&a, &lost})
        child->SetParentInternal(nullptr);
    children.clear();
}

// Links read from a file that do not form a tree (found by fuzzing the load
// path: a child that cannot be loaded crashed the hierarchy's construction) are
// repaired into one when the first transform wakes, with the repair's messages.
TEST_F(TransformTest, LoadedLinksThatAreNoTreeAreRepairedBeforeTheHierarchyIsBuilt)
{
    auto make = [this]() -> Transform& { return static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic())); };
    Transform& root = make();
    Transform& a = make();
    Transform& b = make();
    Transform& elsewhere = make();
    Transform& unlisted = make();
    a.SetParentInternal(&root);
    b.SetParentInternal(&elsewhere);
    unlisted.SetParentInternal(&root);
    Transform::TransformList& children = root.GetChildrenInternal();
    // The list holds a null, a second a, a child of another father and the root itself, while
    // unlisted names root as its father but is missing here.
    for (Transform* child : {&a, static_cast<Transform*>(nullptr), &a, &b, &root})
        children.push_back(child);
    // A loop of fathers above a transform that wakes first.
    Transform& up = make();
    Transform& down = make();
    up.SetParentInternal(&down);
    down.SetParentInternal(&up);
    up.GetChildrenInternal().push_back(&down);
    down.GetChildrenInternal().push_back(&up);

    LogRecorder log;
    // Waking a leaf is enough: the repair reaches the father's list from below and finishes before
    // the hierarchy is built.
    unlisted.AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], &a);
    EXPECT_EQ(children[1], &unlisted) << "a father that does not list its child gets it";
    EXPECT_EQ(CheckHierarchyInvariants(root), "");
    // One message per bad entry, in list order: the null, the second a, b, and last the root
    // listed as its own child, which is reported with the text for duplicates.
    const std::vector<std::string> expected = {
        "CheckConsistency: Transform child can't be loaded",
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
        "CheckConsistency: Transform child has another parent",
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
    };
    EXPECT_EQ(log.Messages(), expected);

    log.Clear();
    // The walk goes from up to its father down, whose father is up again. That last link is cut,
    // so down becomes the root and up stays its child.
    up.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"CheckConsistency: Transform hierarchy contains a loop; the link to the parent was removed"});
    EXPECT_EQ(up.GetParent(), &down);
    EXPECT_EQ(down.GetParent(), nullptr) << "cut where the walk up met the waking transform again";
    EXPECT_EQ(CheckHierarchyInvariants(down), "");
}

// Two siblings share the name twin and only the second has a leaf. Finding "twin/leaf" therefore
// means going on to the next match when the first leads nowhere, while a path that ends at the
// name yields the first.
TEST_F(TransformTest, LookupByPath)
{
    Transform& root = Make("root");
    Transform& first = Make("twin", &root);
    Make("other", &first);
    Transform& second = Make("twin", &root);
    Transform& target = Make("leaf", &second);

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    const Case cases[] = {
        {&root, "", &root},
        {&target, "..", &second},
        {&target, "../..", &root},
        {&root, "twin/leaf", &target},
        {&root, "twin/none", nullptr},
        {&target, "../../twin", &first},
        {&root, "..", nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.from->FindRelativeTransformWithPath(test.path, false), test.expected) << test.path;

    // An empty path names the starting transform in a relative lookup, but here there is no start,
    // so nothing is found. A leading slash is optional, and the first name has to be that of a
    // root.
    EXPECT_EQ(FindGameObjectByPath("/"), nullptr);
    EXPECT_EQ(FindGameObjectByPath(""), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/root/twin/leaf"), &target);
    EXPECT_EQ(FindGameObjectByPath("root"), &root);
    EXPECT_EQ(FindGameObjectByPath("/twin"), nullptr) << "not a root";
    second.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(FindGameObjectByPath("root/twin/leaf"), nullptr) << "inactive objects are not searched";

    // The given root is left out of the path, so a transform relative to itself gives an empty
    // string. With nullptr the path begins with the topmost name.
    EXPECT_EQ(CalculateTransformPath(target, &target), "");
    EXPECT_EQ(CalculateTransformPath(target, &root), "twin/leaf");
    EXPECT_EQ(CalculateTransformPath(target, nullptr), "root/twin/leaf");
}

TEST_F(TransformTest, BindingClonesRebuildsFathersAndChildrenFromTheSlots)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Make("b", &a);
    Make("c", &root);
    TransformHierarchy& source = *root.GetHierarchy();
    const uint32_t count = source.GetUsedCount();

    // What cloning does: copy the slots in chain order, give every slot a new
    // transform, and set the parent indices through the slot map.
    TransformHierarchy* copy = TransformHierarchy::Create(count);
    source.CopySubtreeTo(0, *copy, 0, true);
    // Maps a slot of the source to its slot in the copy. It is sized by capacity, not by count,
    // because used slots may have any number below the capacity.
    std::vector<int32_t> slotMap(source.m_Capacity, -1);
    std::vector<Transform*> sources(count);
    int32_t from = 0;
    // Follows the chain instead of counting slots, since CopySubtreeTo places the slots in chain
    // order. Copy slot i therefore belongs to the i-th transform of the chain.
    for (uint32_t i = 0; i < count; ++i, from = source.m_NextIndices[from])
    {
        slotMap[from] = static_cast<int32_t>(i);
        sources[i] = source.m_Transforms[from];
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Parent indices name slots of the source and have to go through the map, which is
        // complete only after the loop above. The root has no father and keeps -1.
        const int32_t parent = sources[i]->GetParent() != nullptr ? sources[i]->GetParent()->GetHierarchyIndex() : -1;
        copy->m_ParentIndices[i] = parent == -1 ? -1 : slotMap[parent];
        copy->m_Transforms[i] = &static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic()));
    }
    copy->BindTransforms(sources.data(), slotMap.data(), 0);

    Transform& clone = *copy->m_Transforms[0];
    EXPECT_EQ(CheckHierarchyInvariants(clone), "");
    ASSERT_EQ(clone.GetChildrenCount(), 2u);
    EXPECT_EQ(clone.GetChild(0).GetChildrenCount(), 1u);
    // Goes down through the child lists and back up through the father links, so both directions
    // have to be rebuilt and stay within the clone.
    EXPECT_EQ(&clone.GetChild(0).GetChild(0).GetRoot(), &clone);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_NE(copy->m_Transforms[i], sources[i]);
}

#if KORVA_ASSERTS_ENABLED
using TransformDeathTest = TransformTest;

TEST_F(TransformDeathTest, ASetterCalledFromAWorkerThreadStopsTheProgram)
{
    // The threadsafe style starts the test program anew for the dying child instead of continuing
    // from a fork, which matters because the statement creates a thread.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    Transform& transform = Make("moved");
    // The statement runs in a child process, so neither the failed assertion nor the worker
    // affects this one. The pattern allows an optional space before & to accept both spellings of
    // the signature.
    EXPECT_DEATH(
        {
            std::thread worker([&] { transform.SetLocalPosition(Vector3f(1, 2, 3)); });
            worker.join();
        },
        "Assertion failed: Function void Transform::SetLocalPosition\\(const Vector3f ?&\\) may only be called from main thread!");
    // The same call from the main thread has to succeed, which shows that the thread, not the
    // argument, caused the stop.
    transform.SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(transform.GetLocalPosition().y, 2.0f);
}
#endif
