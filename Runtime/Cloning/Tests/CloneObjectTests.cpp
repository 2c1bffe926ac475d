/*
 * Clones small hand-built hierarchies and single objects and compares the copies with their
 * sources: shape, names, fields, references, poses and awakening. Probe components carry
 * references that point inside and outside the cloned part, so both the redirected and the kept
 * ones can be checked. Loaded-object counts are compared with one taken before the clone, which
 * shows a copy too many or one left behind. The fixture's TearDown empties the world, and two
 * tests that build a whole scene per pass also call it themselves at the end of each pass. The
 * last test exercises the remap table without any objects.
 */
#include "Runtime/Cloning/CloneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Cloning/CloneScriptHooks.h"
#include "Runtime/Cloning/TempRemapTable.h"
#include "Runtime/Cloning/Tests/Common/CloneTestClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
using namespace CloneTests;

// The comma expression runs the installation while the file's statics are initialised, before any
// test body; the bool exists only to give that call a place.
const bool s_Installed = (InstallCloneTestEnvironment(), true);

template <class T> T* NewObject()
{
    return static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Null for a null object as well as for one of another class, so a single ASSERT_NE on the result
// checks that the copy exists and has the right type.
template <class T> T* As(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
}

// Resolves the reference to its object first, so the tests compare which object is named instead
// of comparing raw identifiers.
template <class T> T* As(const PPtr<Object>& reference)
{
    return As<T>(static_cast<Object*>(reference));
}

// The first component of the class on the game object.
template <class T> T* Find(const GameObject& gameObject)
{
    // The cast leaves null as null, so a game object without such a component gives null; the tree
    // walk below relies on that.
    return static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Rotations compared up to sign.
void ExpectNear(const Quaternionf& expected, const Quaternionf& actual, const char* what)
{
    // A quaternion and its negative are the same rotation: their dot product is -1, and fabs makes
    // it 1. The dot is the cosine of half the angle between the two, so the tolerance of 1e-4
    // admits a turn of about 0.028 radians.
    EXPECT_NEAR(std::fabs(Dot(expected, actual)), 1.0f, 1e-4f) << what;
}

class CloneTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A test may have installed a recorder that lived on its own stack, so the pointer to it
        // is dropped before anything else can clone.
        SetCloneScriptHooks(nullptr);
        // Also covers a test that stopped at a failed assertion while creation was still set to
        // fail.
        FragileComponent::s_FailCreation = false;
        // The objects are gathered into an array first, so destroying them does not disturb the
        // search that finds them.
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
    }

    // An active game object with its transform, below parent when given.
    template <class TransformClass = Transform>
    static GameObject& MakeGameObject(const char* name, Transform* parent = nullptr, bool active = true)
    {
        // The transform is attached before GetTransform is used for the parent, and the parent is
        // set before the awakening and activation, so the object becomes active already in its
        // final place.
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->SetName(name);
        gameObject->AddComponentInternal(*NewObject<TransformClass>());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(parent, Transform::kLocalPositionStays);
        gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        if (active)
            gameObject->Activate();
        return *gameObject;
    }

    template <class T> static T& AddComponent(GameObject& gameObject)
    {
        // Only attaches the component and does not awake it; the tests check the awakening on the
        // copies.
        T* component = NewObject<T>();
        gameObject.AddComponentInternal(*component);
        return *component;
    }

    static void SetLocal(GameObject& gameObject, const Vector3f& position, const Vector3f& euler, const Vector3f& scale)
    {
        Transform& transform = gameObject.GetTransform();
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(EulerToQuaternion(euler));
        transform.SetLocalScale(scale);
    }
};

// Outer (outside the clone)
//   Root   [probe a: target -> b, asset, targets {Root, Child's transform, Outer}]
//     Child  [probe b: target -> Root, asset]
//       Leaf
//     Other
struct Scene
{
    GameObject* outer;
    GameObject* root;
    GameObject* child;
    GameObject* leaf;
    GameObject* other;
    // BuildScene leaves a and b unset. A test adds the probes it needs and stores them here, so
    // neither may be read before that.
    CloneProbe* a;
    CloneProbe* b;
    CloneAsset* asset;
};

// The maker comes in as a function because MakeGameObject is a protected member of the fixture,
// which a free function cannot call; a lambda inside a test body can. Parents are made before
// their children, and Child before Other, which fixes their child indices as 0 and 1.
Scene BuildScene(std::function<GameObject&(const char*, Transform*)> make)
{
    Scene scene;
    scene.outer = &make("Outer", nullptr);
    scene.root = &make("Root", &scene.outer->GetTransform());
    scene.child = &make("Child", &scene.root->GetTransform());
    scene.leaf = &make("Leaf", &scene.child->GetTransform());
    scene.other = &make("Other", &scene.root->GetTransform());
    // The asset belongs to no game object, so a clone of the hierarchy has to keep sharing it.
    scene.asset = NewObject<CloneAsset>();
    scene.asset->m_Name = "Shared";
    return scene;
}

// Runs the same scene through both pose modes. Root is cloned from below Outer to below Holder, so
// its world pose and its local values cannot both be kept, and each pass checks the one it asked
// for.
TEST_F(CloneTest, CloneUnderParentRemapsInsideKeepsOutsideAndPlacesTheCopy)
{
    for (const bool keepWorldPose : {true, false})
    {
        SCOPED_TRACE(keepWorldPose ? "keep world pose" : "keep local values");
        Scene s = BuildScene([](const char* name, Transform* parent) -> GameObject& { return MakeGameObject(name, parent); });
        // Outer is moved, turned and scaled, so that Root's world pose differs from its local
        // values; with an identity here the two modes would be harder to tell apart on the source
        // side.
        SetLocal(*s.outer, {5, -1, 2}, {0.3f, 0.2f, 0.1f}, {2, 2, 2});
        SetLocal(*s.root, {1, 2, 3}, {0.1f, 0.7f, -0.4f}, {1, 3, 1});
        SetLocal(*s.child, {0, -4, 0.5f}, {1.0f, 0, 0}, {0.5f, 0.5f, 0.5f});
        SetLocal(*s.leaf, {2, 0, 0}, {0, 0, 0.25f}, {1, 1, 1});
        s.a = &AddComponent<CloneProbe>(*s.root);
        s.b = &AddComponent<CloneProbe>(*s.child);
        s.a->m_Value = 17;
        s.a->m_Label = "alpha";
        s.a->m_Curve = {0.5f, -2.0f, 8.25f};
        s.a->m_Target = PPtr<Object>(s.b);
        s.a->m_Asset = PPtr<Object>(s.asset);
        // One reference of each kind: the cloned root, a transform inside it, an object outside
        // the clone, and null. The first two must be redirected, the third kept, and the last must
        // stay null.
        s.a->m_Targets = {PPtr<Object>(s.root), PPtr<Object>(&s.child->GetTransform()), PPtr<Object>(s.outer), PPtr<Object>()};
        // Points upwards while a's target points down, so the two probes form a cycle; redirecting
        // both needs the copies of both to be known first.
        s.b->m_Target = PPtr<Object>(s.root);
        s.b->m_Asset = PPtr<Object>(s.asset);

        GameObject& holder = MakeGameObject("Holder");
        // A uniform scale: a sheared world pose could not be matched exactly.
        SetLocal(holder, {-3, 4, 1}, {0.0f, 1.2f, 0.3f}, {0.5f, 0.5f, 0.5f});
        CloneProbe& listener = AddComponent<CloneProbe>(holder);
        // Taken after the holder and its listener exist, so the difference afterwards is made up
        // of copies alone.
        const size_t objectsBefore = Object::GetLoadedObjectCount();
        const uint32_t holderSubtreeBefore = holder.GetTransform().CountTransformsInSubtree();

        Object* result = CloneObjectWithParent(*s.root, &holder.GetTransform(), keepWorldPose);
        GameObject* copy = As<GameObject>(result);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, s.root);

        // Names: only the copied object itself gets the suffix.
        EXPECT_STREQ(copy->GetName(), "Root(Clone)");
        EXPECT_STREQ(s.root->GetName(), "Root");
        // 4 game objects, 4 transforms and 2 probes.
        EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore + 10);

        // Structure: below the holder, the same shape and names.
        Transform& copyRoot = copy->GetTransform();
        EXPECT_EQ(copyRoot.GetParent(), &holder.GetTransform());
        ASSERT_EQ(holder.GetTransform().GetChildrenCount(), 1u);
        EXPECT_EQ(&holder.GetTransform().GetChild(0), &copyRoot);
        // A parented copy has no hierarchy of its own but shares the storage of its parent.
        EXPECT_EQ(copyRoot.GetHierarchy(), holder.GetTransform().GetHierarchy());
        ASSERT_EQ(copyRoot.GetChildrenCount(), 2u);
        GameObject& copyChild = copyRoot.GetChild(0).GetGameObject();
        GameObject& copyOther = copyRoot.GetChild(1).GetGameObject();
        EXPECT_STREQ(copyChild.GetName(), "Child");
        EXPECT_STREQ(copyOther.GetName(), "Other");
        ASSERT_EQ(copyChild.GetTransform().GetChildrenCount(), 1u);
        GameObject& copyLeaf = copyChild.GetTransform().GetChild(0).GetGameObject();
        EXPECT_STREQ(copyLeaf.GetName(), "Leaf");
        EXPECT_EQ(copyLeaf.GetTransform().GetParent(), &copyChild.GetTransform());
        EXPECT_NE(&copyChild, s.child);
        EXPECT_EQ(holder.GetTransform().CountTransformsInSubtree(), holderSubtreeBefore + 4);
        TransformHierarchy& hierarchy = *holder.GetTransform().GetHierarchy();
        // The stored count includes the transform itself. Holder alone has 1, so it must now read
        // 5, and the copied root reads 4 for Root, Child, Leaf and Other.
        EXPECT_EQ(hierarchy.m_DeepChildCounts[holder.GetTransform().GetHierarchyIndex()], holderSubtreeBefore + 4);
        EXPECT_EQ(hierarchy.m_DeepChildCounts[copyRoot.GetHierarchyIndex()], 4u);
        // The copies follow the holder in the depth-first chain.
        int32_t slot = holder.GetTransform().GetHierarchyIndex();
        // Holder had no other child, so the next slot after it must be the copied root; then come
        // Child, Leaf below it, and Other, since a subtree is finished before the next sibling
        // starts.
        for (Transform* expected : {&copyRoot, &copyChild.GetTransform(), &copyLeaf.GetTransform(), &copyOther.GetTransform()})
        {
            slot = hierarchy.m_NextIndices[slot];
            ASSERT_NE(slot, -1);
            EXPECT_EQ(hierarchy.m_Transforms[slot], expected);
        }

        // Components in list order, each attached to its copy game object.
        ASSERT_EQ(copy->GetComponentCount(), 2u);
        // MakeGameObject attached the transform first and the probe was added later, so the copy
        // must show them at indices 0 and 1.
        EXPECT_EQ(copy->GetComponentAtIndex(0), &copyRoot);
        CloneProbe* a = As<CloneProbe>(copy->GetComponentAtIndex(1));
        CloneProbe* b = Find<CloneProbe>(copyChild);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, s.a);
        EXPECT_EQ(&a->GetGameObject(), copy);
        EXPECT_EQ(&b->GetGameObject(), &copyChild);

        // Fields by value; references inside to the copies, outside unchanged.
        EXPECT_EQ(a->m_Value, 17);
        EXPECT_EQ(a->m_Label, "alpha");
        EXPECT_EQ(a->m_Curve, (std::vector<float>{0.5f, -2.0f, 8.25f}));
        // The copy of a must name the copy of b, not s.b, although the bytes read into it came
        // from the source.
        EXPECT_EQ(As<CloneProbe>(a->m_Target), b);
        EXPECT_EQ(As<CloneAsset>(a->m_Asset), s.asset);
        ASSERT_EQ(a->m_Targets.size(), 4u);
        EXPECT_EQ(As<GameObject>(a->m_Targets[0]), copy);
        EXPECT_EQ(As<Transform>(a->m_Targets[1]), &copyChild.GetTransform());
        EXPECT_EQ(As<GameObject>(a->m_Targets[2]), s.outer);
        EXPECT_TRUE(a->m_Targets[3].IsNull());
        EXPECT_EQ(As<GameObject>(b->m_Target), copy);
        EXPECT_EQ(As<CloneAsset>(b->m_Asset), s.asset);
        // The sources are untouched.
        EXPECT_EQ(As<CloneProbe>(s.a->m_Target), s.b);
        // Redirecting may touch the copies only; a source changed here would now point into the
        // clone.
        EXPECT_EQ(As<GameObject>(s.b->m_Target), s.root);

        // Pose of every copy against its source.
        const std::pair<GameObject*, GameObject*> pairs[] = {{s.root, copy}, {s.child, &copyChild}, {s.leaf, &copyLeaf}};
        // Only the root is given a pose; the descendants are compared too, because they have to
        // follow it through their own local values.
        for (const auto& [source, clone] : pairs)
        {
            const Transform& from = source->GetTransform();
            const Transform& to = clone->GetTransform();
            if (keepWorldPose)
            {
                ExpectNear(from.GetPosition(), to.GetPosition(), source->GetName());
                ExpectNear(from.GetRotation(), to.GetRotation(), source->GetName());
            }
            else
            {
                ExpectNear(from.GetLocalPosition(), to.GetLocalPosition(), source->GetName());
                ExpectNear(from.GetLocalRotation(), to.GetLocalRotation(), source->GetName());
                ExpectNear(from.GetLocalScale(), to.GetLocalScale(), source->GetName());
            }
        }
        // Outer's scale of 2 gives Root a world scale of (2, 6, 2). Below Holder's 0.5 the copy
        // needs the local scale (4, 12, 4) to match, so copying the local (1, 3, 1) would fail
        // here.
        if (keepWorldPose)
            ExpectNear(s.root->GetTransform().GetLossyScale(), copyRoot.GetLossyScale(), "root scale");

        // Awoken: active in the hierarchy, and the holder heard of its new child.
        EXPECT_TRUE(copy->IsActiveInHierarchy());
        EXPECT_TRUE(copyLeaf.IsActiveInHierarchy());
        // Exactly one message for the whole clone, although four transforms were added below the
        // holder.
        EXPECT_EQ(listener.m_ChildrenChanged, 1);
        // Empties the world before the second pass, which builds the scene again. The framework
        // calls TearDown once more after the test, when little or nothing is left to destroy.
        TearDown();
    }
}

// Clones the probe on Child and expects the whole Child subtree back. Root and Other lie above or
// beside it and must not be copied.
TEST_F(CloneTest, CloningAComponentCopiesItsGameObjectSubtreeAsANewRoot)
{
    Scene s = BuildScene([](const char* name, Transform* parent) -> GameObject& { return MakeGameObject(name, parent); });
    SetLocal(*s.child, {0, -4, 0.5f}, {1.0f, 0, 0}, {0.5f, 0.5f, 0.5f});
    s.b = &AddComponent<CloneProbe>(*s.child);
    s.b->m_Target = PPtr<Object>(s.root);                     // outside the cloned subtree now
    s.b->m_Targets = {PPtr<Object>(&s.leaf->GetTransform())}; // inside
    const size_t objectsBefore = Object::GetLoadedObjectCount();

    // The result is the probe's own copy, not the game object's; the copied game object is reached
    // through it.
    CloneProbe* copy = As<CloneProbe>(CloneObject(*s.b));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s.b);
    GameObject& copyChild = copy->GetGameObject();
    // The suffix goes to the game object, as a component has no name of its own to carry it.
    EXPECT_STREQ(copyChild.GetName(), "Child(Clone)");
    EXPECT_STREQ(s.child->GetName(), "Child");
    // Child and Leaf only: two game objects, two transforms, one probe.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore + 5);
    Transform& root = copyChild.GetTransform();
    EXPECT_EQ(root.GetParent(), nullptr);
    // As the root of a fresh hierarchy the copy takes slot 0, and the used count of 2 below shows
    // that nothing else was put there.
    EXPECT_EQ(root.GetHierarchyIndex(), 0);
    ASSERT_EQ(root.GetChildrenCount(), 1u);
    EXPECT_STREQ(root.GetChild(0).GetGameObject().GetName(), "Leaf");
    EXPECT_EQ(root.GetHierarchy()->GetUsedCount(), 2u);
    // Without a parent the copy's root takes the source's local values.
    ExpectNear(s.child->GetTransform().GetLocalPosition(), root.GetPosition(), "position");
    // A transform without a parent has equal local and world values, so the copy's world rotation
    // can be compared with the source's local one. Child's world rotation is not used.
    ExpectNear(s.child->GetTransform().GetLocalRotation(), root.GetRotation(), "rotation");

    // In the test above the same reference was redirected; here Root is not among the copied
    // objects, so the copy still names the original.
    EXPECT_EQ(As<GameObject>(copy->m_Target), s.root);
    ASSERT_EQ(copy->m_Targets.size(), 1u);
    EXPECT_EQ(As<Transform>(copy->m_Targets[0]), &root.GetChild(0));
    EXPECT_TRUE(copyChild.IsActiveInHierarchy());
}

TEST_F(CloneTest, CloningAnAssetMakesOneNamedCopy)
{
    CloneAsset& asset = *NewObject<CloneAsset>();
    asset.m_Name = "Brick";
    asset.m_Payload = {4, 8, 15};
    // A reference to itself checks that an object copied alone is also redirected: the copy must
    // name the copy.
    asset.m_Self = PPtr<Object>(&asset);
    const size_t objectsBefore = Object::GetLoadedObjectCount();

    CloneAsset* copy = As<CloneAsset>(CloneObject(asset));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore + 1);
    // Objects made at run time have negative identifiers.
    EXPECT_LT(copy->GetInstanceID(), 0);
    EXPECT_EQ(copy->m_Name, "Brick(Clone)");
    EXPECT_EQ(asset.m_Name, "Brick");
    EXPECT_EQ(copy->m_Payload, asset.m_Payload);
    EXPECT_EQ(As<CloneAsset>(copy->m_Self), copy);

    // A component without a game object is an object alone as well.
    CloneProbe& loose = *NewObject<CloneProbe>();
    // Made after the count was taken, so the final total of 3 is the asset's copy, this probe and
    // the probe's copy.
    loose.m_Value = 3;
    CloneProbe* looseCopy = As<CloneProbe>(CloneObject(loose));
    ASSERT_NE(looseCopy, nullptr);
    EXPECT_EQ(looseCopy->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(looseCopy->m_Value, 3);
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore + 3);
}

// Clones one root with three children that differ in enabled and active state. Fields and scripts
// must be copied for all three, but only the one that is both enabled and active may be added to
// the manager.
TEST_F(CloneTest, ClonedBehavioursEnterTheirManagerOnlyWhenEnabledAndActive)
{
    RecordingScriptHooks hooks;
    SetCloneScriptHooks(&hooks);

    struct Case
    {
        const char* name;
        bool enabled;
        bool active;
        // Whether the copy should be in the manager and its update list after the clone: both
        // flags have to be true.
        bool entered;
    };
    const Case cases[] = {
        {"Enabled", true, true, true},
        {"Disabled", false, true, false},
        {"Inactive", true, false, false},
    };
    GameObject& root = MakeGameObject("Root");
    std::vector<ProbeBehaviour*> sources;
    for (const Case& c : cases)
    {
        // Only this child is inactive; its parent stays active, so the result depends on the
        // child's own state.
        GameObject& gameObject = MakeGameObject(c.name, &root.GetTransform(), c.active);
        ProbeBehaviour& behaviour = AddComponent<ProbeBehaviour>(gameObject);
        behaviour.m_Speed = 2.5f;
        behaviour.SetEnabled(c.enabled);
        sources.push_back(&behaviour);
    }

    GameObject* copy = As<GameObject>(CloneObject(root));
    ASSERT_NE(copy, nullptr);
    // One update round, so that the count tells a listed copy (1) from an unlisted one (0).
    GetBehaviourManager().Update();
    ASSERT_EQ(copy->GetTransform().GetChildrenCount(), 3u);
    // One call per copied behaviour, with the disabled and the inactive one included.
    ASSERT_EQ(hooks.calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Children are copied in order, so child i belongs to cases[i] and to sources[i].
        GameObject& gameObject = copy->GetTransform().GetChild(i).GetGameObject();
        ProbeBehaviour* behaviour = Find<ProbeBehaviour>(gameObject);
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->m_Speed, 2.5f);
        EXPECT_EQ(behaviour->GetEnabled(), c.enabled);
        EXPECT_EQ(gameObject.IsActiveInHierarchy(), c.active);
        EXPECT_EQ(behaviour->IsAddedToManager(), c.entered);
        EXPECT_EQ(behaviour->IsInUpdateList(), c.entered);
        EXPECT_EQ(behaviour->m_Updates, c.entered ? 1 : 0);
        // The script came first, before any field was read.
        bool hooked = false;
        // Calls are matched by the copy's identifier, so the test does not depend on the order in
        // which the behaviours were copied.
        for (const RecordingScriptHooks::Call& call : hooks.calls)
        {
            if (call.copy == behaviour->GetInstanceID())
            {
                hooked = true;
                EXPECT_EQ(call.source, sources[i]->GetInstanceID());
                // The source's speed is 2.5 and the finished copy's is 2.5 too, so a value of 0 at
                // the time of the call shows that the fields had not been read yet.
                EXPECT_EQ(call.speedAtCall, 0.0f);
            }
        }
        EXPECT_TRUE(hooked);
    }
}

// The requested pose is in world space, with or without a parent. The source has a pose of its own
// and the holder is moved, turned and scaled, so neither can stand in for the requested one by
// chance.
TEST_F(CloneTest, InstantiatePlacesTheCopyAtTheWorldPose)
{
    GameObject& source = MakeGameObject("Crate");
    SetLocal(source, {1, 1, 1}, {0.2f, 0.2f, 0.2f}, {1, 1, 1});
    GameObject& child = MakeGameObject("Lid", &source.GetTransform());
    SetLocal(child, {0, 1, 0}, {0, 0, 0}, {1, 1, 1});
    ProbeBehaviour& behaviour = AddComponent<ProbeBehaviour>(child);
    GameObject& holder = MakeGameObject("Holder");
    SetLocal(holder, {10, 0, 0}, {0, 1.5f, 0}, {2, 2, 2});
    CloneProbe& listener = AddComponent<CloneProbe>(holder);

    const Vector3f position(3, -2, 7);
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.4f, -0.9f, 0.1f));
    struct Case
    {
        const char* name;
        Transform* parent;
    };
    const Case cases[] = {{"no parent", nullptr}, {"holder", &holder.GetTransform()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* result = c.parent != nullptr ? InstantiateObjectWithParent(source, c.parent, position, rotation)
                                             : InstantiateObject(source, position, rotation);
        GameObject* copy = As<GameObject>(result);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetName(), "Crate(Clone)");
        EXPECT_EQ(copy->GetTransform().GetParent(), c.parent);
        // Below the holder at (10, 0, 0) the offset is (-7, -2, 7), about 10.1 long, and the
        // holder's scale of 2 makes the local distance about 5.05. Storing the position as a local
        // value would fail in that case.
        ExpectNear(position, copy->GetTransform().GetPosition(), "position");
        ExpectNear(rotation, copy->GetTransform().GetRotation(), "rotation");
        // The behaviour sits on the child, so this also shows that the awakening reaches below the
        // copied root.
        ProbeBehaviour* copyBehaviour = Find<ProbeBehaviour>(copy->GetTransform().GetChild(0).GetGameObject());
        ASSERT_NE(copyBehaviour, nullptr);
        EXPECT_NE(copyBehaviour, &behaviour);
        EXPECT_TRUE(copyBehaviour->IsInUpdateList()) << "awoken";
    }
    // Two copies were made, but only one of them below the holder.
    EXPECT_EQ(listener.m_ChildrenChanged, 1);

    // The pose form alone leaves the awakening to its caller.
    TempRemapTable table;
    // The table receives the source and copy pairs and has to stay alive until AwakeClonedObjects
    // has used it.
    GameObject* unawoken = As<GameObject>(CloneObjectWithPose(source, nullptr, position, rotation, table));
    ASSERT_NE(unawoken, nullptr);
    ProbeBehaviour* waiting = Find<ProbeBehaviour>(unawoken->GetTransform().GetChild(0).GetGameObject());
    ASSERT_NE(waiting, nullptr);
    // The copy is complete and placed by now, yet its behaviour must not run before the awakening
    // two lines on.
    EXPECT_FALSE(waiting->IsInUpdateList());
    AwakeClonedObjects(table);
    EXPECT_TRUE(waiting->IsInUpdateList());
}

// A tree of n transforms, node i below node (i - 1) / 3, each at a distinct
// local position; the last node's probe points at node 1.
std::vector<GameObject*> BuildTree(int count, const std::function<GameObject&(const char*, Transform*)>& make)
{
    std::vector<GameObject*> nodes;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "Node" + std::to_string(i);
        // Integer division gives each node up to three children: nodes 1 to 3 lie below node 0, 4
        // to 6 below node 1, and node 7 below (7 - 1) / 3 = 2.
        Transform* parent = i == 0 ? nullptr : &nodes[(i - 1) / 3]->GetTransform();
        nodes.push_back(&make(name.c_str(), parent));
        // A different position for each index makes a copy that ended up in the wrong slot
        // visible.
        nodes.back()->GetTransform().SetLocalPosition(Vector3f(static_cast<float>(i), 0.5f * i, -1.0f));
    }
    return nodes;
}

// At 8 bytes each, 300 pointers need 2400 bytes, more than the 2000 a ScratchArray holds on the
// stack, so this size reaches the heap branch. The same tree is cloned as a root and below a
// parent.
TEST_F(CloneTest, LargeHierarchiesCloneWithAndWithoutParent)
{
    // 300 transforms: the temporary arrays leave the stack.
    std::vector<GameObject*> nodes =
        BuildTree(300, [](const char* name, Transform* parent) -> GameObject& { return MakeGameObject(name, parent); });
    CloneProbe& probe = AddComponent<CloneProbe>(*nodes.back());
    probe.m_Target = PPtr<Object>(nodes[1]);
    GameObject& holder = MakeGameObject("Holder");
    // Gives the holder a child already, so the copy has to be placed beside an existing subtree.
    MakeGameObject("Sibling", &holder.GetTransform());

    for (Transform* parent : {static_cast<Transform*>(nullptr), &holder.GetTransform()})
    {
        SCOPED_TRACE(parent != nullptr ? "below the holder" : "as a root");
        GameObject* copy = As<GameObject>(CloneObjectWithParent(*nodes[0], parent, false));
        ASSERT_NE(copy, nullptr);
        // Walk both trees side by side.
        std::vector<std::pair<Transform*, Transform*>> stack = {{&nodes[0]->GetTransform(), &copy->GetTransform()}};
        int visited = 0;
        CloneProbe* copyProbe = nullptr;
        while (!stack.empty())
        {
            auto [from, to] = stack.back();
            stack.pop_back();
            ++visited;
            ASSERT_NE(from, to);
            // The first pair is the two roots, whose names differ by the suffix.
            if (visited > 1)
            {
                EXPECT_STREQ(from->GetGameObject().GetName(), to->GetGameObject().GetName());
            }
            ExpectNear(from->GetLocalPosition(), to->GetLocalPosition(), to->GetGameObject().GetName());
            // An assertion and not an expectation: the loop below indexes both child lists by the
            // source's count.
            ASSERT_EQ(from->GetChildrenCount(), to->GetChildrenCount());
            for (size_t i = 0; i < from->GetChildrenCount(); ++i)
            {
                EXPECT_EQ(to->GetChild(i).GetParent(), to);
                stack.push_back({&from->GetChild(i), &to->GetChild(i)});
            }
            // Only the last node, 299, has a probe, so this is set once in the walk.
            if (CloneProbe* found = Find<CloneProbe>(to->GetGameObject()))
                copyProbe = found;
        }
        EXPECT_EQ(visited, 300);
        ASSERT_NE(copyProbe, nullptr);
        // Node 1 is the first child of node 0, so its copy is the first child of the copied root.
        EXPECT_EQ(As<GameObject>(copyProbe->m_Target), &copy->GetTransform().GetChild(0).GetGameObject());
        // Holder, Sibling and 300 copies make 302 used slots below the holder. Without a parent
        // the hierarchy holds the copies alone, so it is 300.
        const uint32_t expectedUsed = parent != nullptr ? holder.GetTransform().CountTransformsInSubtree() : 300u;
        EXPECT_EQ(copy->GetTransform().GetHierarchy()->GetUsedCount(), expectedUsed);
    }
}

TEST_F(CloneTest, CloningBelowAParentInsideTheSourceTree)
{
    // The parent lies inside the cloned subtree: growing the shared hierarchy
    // moves the source while it is copied.
    std::vector<GameObject*> nodes =
        BuildTree(20, [](const char* name, Transform* parent) -> GameObject& { return MakeGameObject(name, parent); });
    // Node 7 lies below node 2, and no node of the 20 has it as parent: its children would be 22
    // to 24. The copy thus becomes its only child.
    Transform& inside = nodes[7]->GetTransform();
    const size_t childrenBefore = inside.GetChildrenCount();
    // A precondition of the test: with room for 40 transforms the hierarchy would not grow, and
    // the case meant here would not occur.
    ASSERT_LT(inside.GetHierarchy()->m_Capacity, 40u) << "the copy does not fit without growing";

    GameObject* copy = As<GameObject>(CloneObjectWithParent(*nodes[0], &inside, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().GetParent(), &inside);
    EXPECT_EQ(inside.GetChildrenCount(), childrenBefore + 1);
    EXPECT_EQ(nodes[0]->GetTransform().CountTransformsInSubtree(), 40u);
    EXPECT_EQ(nodes[0]->GetTransform().GetHierarchy()->GetUsedCount(), 40u);
    // Exactly 20, although the copy now hangs inside its own source: the transforms added by the
    // clone must not be taken up as further sources.
    EXPECT_EQ(copy->GetTransform().CountTransformsInSubtree(), 20u);
    ExpectNear(nodes[0]->GetTransform().GetPosition(), copy->GetTransform().GetPosition(), "root");
    // Node 19 lies below node 6 and that below node 1. In the copy this is child 0 of the root,
    // then child 2 of nodes 4 to 6, then child 0.
    ExpectNear(nodes[19]->GetTransform().GetLocalPosition(), copy->GetTransform().GetChild(0).GetChild(2).GetChild(0).GetLocalPosition(),
               "deep");
}

// Lets the creation of one component in the middle of the tree fail, and checks that objects,
// child list and hierarchy slots are as before. The same source is then cloned again with success.
TEST_F(CloneTest, AFailedCopyLeavesNothingBehind)
{
    struct Case
    {
        const char* name;
        bool withParent;
    };
    for (const Case& c : {Case{"as a root", false}, Case{"below a parent", true}})
    {
        SCOPED_TRACE(c.name);
        GameObject& root = MakeGameObject("Root");
        GameObject& middle = MakeGameObject("Middle", &root.GetTransform());
        MakeGameObject("Leaf", &middle.GetTransform());
        // Sits on Middle, so the failure concerns a game object that has both a parent and a child
        // to be copied.
        AddComponent<FragileComponent>(middle);
        AddComponent<CloneProbe>(root);
        GameObject& holder = MakeGameObject("Holder");
        Transform* parent = c.withParent ? &holder.GetTransform() : nullptr;
        const uint32_t usedBefore = holder.GetTransform().GetHierarchy()->GetUsedCount();
        const size_t objectsBefore = Object::GetLoadedObjectCount();

        // Started after the set-up, so that only messages from the clones are recorded.
        LogRecorder log;
        FragileComponent::s_FailCreation = true;
        EXPECT_EQ(CloneObjectWithParent(root, parent, false), nullptr);
        // Reset at once, because the second clone below needs the component to be created.
        FragileComponent::s_FailCreation = false;
        // The failure is reported once for the whole clone, not once for each object given up.
        EXPECT_EQ(log.CountContaining("Cloning failed", kLogTypeError), 1);
        EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore);
        EXPECT_EQ(holder.GetTransform().GetChildrenCount(), 0u);
        // The holder's hierarchy must not keep slots for copies that are gone, as those would
        // still count as used.
        EXPECT_EQ(holder.GetTransform().GetHierarchy()->GetUsedCount(), usedBefore);

        // The slots given back are used again by the next clone.
        GameObject* copy = As<GameObject>(CloneObjectWithParent(root, parent, false));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetTransform().GetParent(), parent);
        EXPECT_EQ(copy->GetTransform().CountTransformsInSubtree(), 3u);
        TearDown();
    }
}

// Clones a panel with a label from Canvas to Holder. The layout fields have to arrive unchanged,
// while the parent must be the new one and not the one stored in the source.
TEST_F(CloneTest, RectTransformsKeepTheirLayoutAndTheirNewParent)
{
    GameObject& canvas = MakeGameObject("Canvas");
    SetLocal(canvas, {2, 3, 0}, {0, 0, 0.3f}, {1, 1, 1});
    GameObject& panel = MakeGameObject<UI::RectTransform>("Panel", &canvas.GetTransform());
    GameObject& label = MakeGameObject<UI::RectTransform>("Label", &panel.GetTransform());
    // The cast is valid because MakeGameObject attached a RectTransform as the transform of both
    // objects.
    UI::RectTransform& panelRect = static_cast<UI::RectTransform&>(panel.GetTransform());
    UI::RectTransform& labelRect = static_cast<UI::RectTransform&>(label.GetTransform());
    panelRect.SetSizeDelta(Vector2f(300, 120));
    panelRect.SetPivot(Vector2f(0.25f, 0.75f));
    panelRect.SetAnchoredPosition(Vector2f(5, 6));
    labelRect.SetAnchorMin(Vector2f(0.1f, 0.2f));
    labelRect.SetAnchorMax(Vector2f(0.9f, 0.8f));
    labelRect.SetSizeDelta(Vector2f(-10, 4));
    labelRect.SetAnchoredPosition(Vector2f(-7, 1));
    GameObject& holder = MakeGameObject("Holder");
    SetLocal(holder, {-20, 0, 4}, {0.5f, 0, 0}, {1, 1, 1});

    // With the world pose kept, the panel must stay where Canvas put it, although Holder has
    // another position and rotation.
    GameObject* copy = As<GameObject>(CloneObjectWithParent(panel, &holder.GetTransform(), true));
    ASSERT_NE(copy, nullptr);
    UI::RectTransform* copyPanel = As<UI::RectTransform>(copy->QueryTransform());
    ASSERT_NE(copyPanel, nullptr);
    EXPECT_EQ(copyPanel->GetParent(), &holder.GetTransform()) << "the stored father is not the copy's";
    ASSERT_EQ(copyPanel->GetChildrenCount(), 1u);
    UI::RectTransform* copyLabel = As<UI::RectTransform>(&copyPanel->GetChild(0));
    ASSERT_NE(copyLabel, nullptr);
    EXPECT_NE(copyLabel, &labelRect);
    EXPECT_EQ(copyLabel->GetParent(), copyPanel);

    // The layout came along by value; the root keeps its world position.
    EXPECT_EQ(copyPanel->GetPivot().x, 0.25f);
    EXPECT_EQ(copyPanel->GetPivot().y, 0.75f);
    // The panel is re-posed below a new parent, so its size is compared with a tolerance; the
    // label keeps its parent's copy and is compared exactly.
    EXPECT_NEAR(copyPanel->GetSizeDelta().x, 300.0f, 1e-3f);
    EXPECT_NEAR(copyPanel->GetSizeDelta().y, 120.0f, 1e-3f);
    ExpectNear(panelRect.GetPosition(), copyPanel->GetPosition(), "panel");
    ExpectNear(panelRect.GetRotation(), copyPanel->GetRotation(), "panel");
    EXPECT_EQ(copyLabel->GetAnchorMin().x, 0.1f);
    EXPECT_EQ(copyLabel->GetAnchorMax().y, 0.8f);
    EXPECT_EQ(copyLabel->GetSizeDelta().x, -10.0f);
    EXPECT_EQ(copyLabel->GetAnchoredPosition().x, -7.0f);
    ExpectNear(labelRect.GetLocalPosition(), copyLabel->GetLocalPosition(), "label");
}

TEST(TempRemapTable, FindsCopiesOfSourcesOnlyAfterSorting)
{
    // The sources are added out of order and with both signs, so a bisection over unsorted pairs
    // would miss some of them. Sorted they read -40, -14, -12, 2, 8.
    TempRemapTable table;
    const TempRemapTable::Pair pairs[] = {{-40, -100}, {8, -102}, {-12, -104}, {2, -106}, {-14, -108}};
    for (const TempRemapTable::Pair& pair : pairs)
        table.Add(pair.source, pair.copy);
    table.Sort();
    // The functor keeps a reference to the table, so the table has to outlive it.
    RemapFunctorTempRemapTable remap(table);
    for (const TempRemapTable::Pair& pair : pairs)
        EXPECT_EQ(remap.GenerateInstanceID(pair.source, 0x41), pair.copy) << pair.source;
    // Anything else, none included, stays.
    for (InstanceID other : {0, -13, 4, 9, -1000, 1000})
        EXPECT_EQ(remap.GenerateInstanceID(other, 0), other) << other;
}
} // namespace
