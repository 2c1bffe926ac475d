// The bindings of test clips on a small hierarchy: the set's layout, kinds and
// index maps, the bound targets, trimming of constant curves, the writes and
// what a destroyed target leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestClip.h"
#include "Runtime/Animation/Tests/Common/HumanoidHierarchy.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/HumanFigureWriter.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
using animation_test::Binding;
using animation_test::Crc;
using animation_test::RecordingBinding;
using animation_test::TestClip;

// Each test builds clips over a Root with a Camera and a Child, gathers their curves into a set,
// and binds the set to the hierarchy. The set is independent of the scene, while the bindings hold
// pointers into it. Tests destroy the bindings before the set.
class AnimatorBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static because the cache is handed its address and may keep it after a test ends. Its
        // contents therefore survive too and are reset for each test.
        static RecordingBinding s_Binding;
        m_Recording = &s_Binding;
        m_Recording->values.clear();
        // What a read through the binding returns, while the list cleared above records the
        // writes. The bound default is later expected to be this 0.5.
        m_Recording->value = 0.5f;
        // Class 20 and custom type 27 are the pair that the "recorded" curve names, which is how
        // that curve reaches this object.
        GetAnimationBindingCache()->RegisterCustomBinding(20, 27, m_Recording);
        m_Root = CreateGameObjectWithComponents("Root", "Transform", "Camera", nullptr);
        m_Child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        m_Child->GetTransform().SetParent(&m_Root->GetTransform());
    }
    void TearDown() override
    {
        // Destroying the root takes its children along. A test that destroys the root itself must
        // set the pointer to null.
        if (m_Root != nullptr)
            DestroyObjectHighLevel(m_Root, true);
    }

    // Position of the child, two camera fields, the child's active flag and a
    // custom binding, all dense; then the child's scale, constant at its pose.
    std::vector<GenericBinding> FirstClipBindings() const
    {
        // The order fixes the curve offsets: position 0 to 2, m_Depth 3, m_Enabled 4, m_IsActive
        // 5, recorded 6 and scale 7 to 9. A clip with seven dense curves therefore has the scale
        // as its constants.
        return {Binding(Crc("Child"), kBindTransformPosition, 4),
                Binding(0, Crc("m_Depth"), 20),
                Binding(0, Crc("m_Enabled"), 20),
                Binding(Crc("Child"), Crc("m_IsActive"), 1),
                Binding(0, Crc("recorded"), 20, 27),
                Binding(Crc("Child"), kBindTransformScale, 4)};
    }

    RecordingBinding* m_Recording = nullptr;
    // Set to null once a test has destroyed the object, which TearDown relies on for the root.
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
};

TEST_F(AnimatorBindingsTest, PathHashesCarryTheStateFromParentToChild)
{
    GameObject* leaf = CreateGameObjectWithComponents("Leaf", "Transform", nullptr);
    leaf->GetTransform().SetParent(&m_Child->GetTransform());
    dynamic_array<VisitedTransform> visited(MemLabel::TempAlloc);
    // Each transform continues the hash state of its parent, so the leaf ends with the hash of
    // "Child/Leaf" without its path ever being put together. Parents are listed before their
    // children.
    WalkTransformHierarchy(m_Root->GetTransform(), CRC32Begin(), visited);
    ASSERT_EQ(3u, visited.size());
    EXPECT_EQ(0u, visited[0].path) << "the root is the empty path";
    EXPECT_EQ(Crc("Child"), visited[1].path);
    EXPECT_EQ(Crc("Child/Leaf"), visited[2].path);
    EXPECT_EQ(&leaf->GetTransform(), visited[2].transform);
}

TEST_F(AnimatorBindingsTest, TwoClipsGiveTheLayoutKindsAndIndexMaps)
{
    // Seven dense curves, then three constants of 1 for the scale.
    TestClip first(7, {1.0f, 1.0f, 1.0f}, FirstClipBindings());
    // The second animates the child's scale and a depth it shares with the first.
    TestClip second(4, {}, {Binding(0, Crc("m_Depth"), 20), Binding(Crc("Child"), kBindTransformScale, 4)});
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&first.clip);
    clips.push_back(&second.clip);
    // The set merges the curves of both clips. A target that both name, such as m_Depth, gets one
    // entry, and each clip's map tells where its own curve lies.
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);

    ASSERT_EQ(2u, set->transformBindings.size());
    // In the first clip the scale is constant. One clip that animates it is enough to make it
    // animated for the whole set, which also leaves no constant value over.
    EXPECT_EQ(2u, set->animatedTransformCount) << "the second clip animates the scale";
    EXPECT_TRUE(set->constantValues.empty());
    ASSERT_EQ(4u, set->floatBindings.size());
    // Class 1, the active flag, comes before the three curves of class 20, although the clip lists
    // it after the camera fields.
    EXPECT_EQ(1, set->floatBindings[0].classID) << "other bindings sort by class";
    EXPECT_EQ(27, set->floatBindings[3].customType) << "then by custom index";
    // Four floats, one position and one scale. The count is of values and not of their components.
    ASSERT_EQ(6u, set->layout->m_Count);
    EXPECT_EQ(vorbelt::kFloatType, set->layout->m_Values[0].m_Type);
    EXPECT_EQ(Crc("m_IsActive"), set->layout->m_Values[0].m_ID);
    // The floats take the first four places and the transform values follow, position before
    // scale.
    EXPECT_EQ(Crc("Child"), set->layout->m_Values[4].m_ID);
    EXPECT_EQ(vorbelt::kPositionType, set->layout->m_Values[4].m_Type);
    EXPECT_EQ(vorbelt::kScaleType, set->layout->m_Values[5].m_Type);
    // Counted within its own type: it is the sixth value but the first scale.
    EXPECT_EQ(0u, set->layout->m_Values[5].m_Index);

    ASSERT_EQ(2u, set->clipMaps.size());
    // A map entry holds the offset of the curve in that clip, with -1 where the clip has no such
    // curve.
    EXPECT_EQ(0, set->clipMaps[0].positions[0]);
    // The constants continue after the seven dense curves, so the scale starts at 7.
    EXPECT_EQ(7, set->clipMaps[0].scales[0]);
    EXPECT_EQ(5, set->clipMaps[0].floats[0]) << "the active flag sorts first, and is the clip's curve at offset 5";
    EXPECT_EQ(-1, set->clipMaps[1].positions[0]);
    // The second clip's m_Depth takes offset 0 and its scale the three after it.
    EXPECT_EQ(1, set->clipMaps[1].scales[0]);
    EXPECT_EQ(4u, set->clipMaps[1].sampledCurveCount) << "the depth and the scale";
    // Seven dense curves plus the three of the scale. Although constant in this clip, the scale
    // has to be sampled, because the other clip changes it.
    EXPECT_EQ(10u, set->clipMaps[0].sampledCurveCount) << "the scale is animated by the second clip";
    DestroyAnimationSetBindings(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, CurvesBindWriteAndSurviveADestroyedTarget)
{
    TestClip clip(7, {1.0f, 1.0f, 1.0f}, FirstClipBindings());
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);
    // The position alone. With a single clip the scale stays constant and its three values are
    // kept apart in constantValues.
    EXPECT_EQ(1u, set->animatedTransformCount);
    EXPECT_EQ((std::vector<float>{1, 1, 1}), std::vector<float>(set->constantValues.begin(), set->constantValues.end()));

    // The third argument allows trimming. The current pose of the hierarchy is read here, so the
    // hierarchy must be in its rest state when it is bound.
    AnimatorGenericBindings* bindings = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator);
    EXPECT_EQ(1u, bindings->transformCount) << "the constant scale equal to the pose is trimmed";
    EXPECT_EQ(1, bindings->constantsTrimmed);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bindings) % 64);
    EXPECT_EQ(&m_Child->GetTransform(), bindings->transforms[0].targetObject);
    EXPECT_EQ(3u, bindings->changeMask);
    // No curve names the root itself, whose path hash is 0.
    EXPECT_EQ(-1, bindings->rootPositionIndex);
    ASSERT_EQ(4u, bindings->floatCount);
    // The expected kinds in set order. A custom binding keeps its own type number, 27, in place of
    // one of the built-in kinds.
    const int32_t kinds[] = {kBindGameObjectActive, kBindFloat, kBindBool, 27};
    std::vector<int32_t> bound;
    for (uint64_t i = 0; i < bindings->floatCount; ++i)
        bound.push_back(bindings->floats[i].targetType);
    // Camera fields sort by their attribute hash.
    if (Crc("m_Enabled") < Crc("m_Depth"))
        std::swap(bound[1], bound[2]);
    // The two camera fields are compared as if m_Depth came first. When the hashes order them the
    // other way, the swap above undoes it.
    EXPECT_EQ(std::vector<int32_t>(std::begin(kinds), std::end(kinds)), bound);

    // Taken from the scene while binding: float 0 is the child's active flag, float 3 the custom
    // value.
    vorbelt::ValueArray& defaults = *bindings->memory->defaults;
    EXPECT_FLOAT_EQ(1.0f, defaults.m_FloatValues.Get()[0]) << "the child is active";
    EXPECT_FLOAT_EQ(0.5f, defaults.m_FloatValues.Get()[3]) << "read through the custom binding";

    vorbelt::ValueArray* values = vorbelt::CreateValueArray(*bindings->memory->layout, m_Allocator);
    // Starting from the defaults means that the values not changed below write back what the scene
    // already holds.
    vorbelt::CopyValueArray(defaults, *values);
    values->m_PositionValues.Get()[0] = {1, 2, 3, 0};
    values->m_FloatValues.Get()[0] = 0.0f;
    values->m_FloatValues.Get()[3] = 0.25f;
    WriteTransformBindings(*bindings, *values, nullptr);
    EXPECT_EQ(Vector3f(1, 2, 3), m_Child->GetTransform().GetLocalPosition());
    // Transforms and floats are written by separate calls. The active flag is a float value too,
    // and 0 switches the child off.
    WriteFloatBindings(*bindings, *values);
    EXPECT_FALSE(m_Child->IsSelfActive());
    // Exactly one entry: creating the bindings and writing the transforms did not write through
    // the custom binding.
    EXPECT_EQ(std::vector<float>{0.25f}, m_Recording->values);

    // The bindings stay allocated while one of their targets goes away, so they have to drop their
    // pointers to it by themselves.
    DestroyObjectHighLevel(m_Child, true);
    m_Child = nullptr;
    EXPECT_EQ(nullptr, bindings->transforms[0].targetObject);
    EXPECT_EQ(kBindTransformPosition, bindings->transforms[0].targetType) << "keeps counting for the entries after it";
    // The active flag of the destroyed child. Unlike the transform entry, a float entry gives up
    // its kind, since floats are addressed by their own index.
    EXPECT_EQ(kUnbound, bindings->floats[0].targetType);
    // Must pass over the entry without a target instead of writing to the destroyed transform.
    WriteTransformBindings(*bindings, *values, nullptr);
    values->m_FloatValues.Get()[3] = 0.75f;
    WriteFloatBindings(*bindings, *values);
    EXPECT_EQ((std::vector<float>{0.25f, 0.75f}), m_Recording->values) << "the other curves keep working";

    vorbelt::DestroyValueArray(values, m_Allocator);
    // The bindings go before the set they were made from.
    DestroyGenericBindings(bindings, m_Allocator);
    DestroyAnimationSetBindings(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, TheFloatWriteStoresEveryValueAsGiven)
{
    // The write-back's change test is the float comparison, but the store is
    // unconditional: a zero of the other sign and a NaN land as given.
    TestClip clip(2, {}, {Binding(0, Crc("m_Depth"), 20), Binding(0, Crc("near clip plane"), 20)});
    // Both curves target float fields of the root's camera, so each bound pointer can be read back
    // as four bytes.
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);
    AnimatorGenericBindings* bindings = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator);
    ASSERT_EQ(2u, bindings->floatCount);
    vorbelt::ValueArray* values = vorbelt::CreateValueArray(*bindings->memory->layout, m_Allocator);
    // The order matters: -0.0 follows 0.0 and the second 2.5 follows the first, pairs that compare
    // equal. NaN is unequal even to itself.
    const float given[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 2.5f, 2.5f};
    for (const float value : given)
    {
        values->m_FloatValues.Get()[0] = value;
        // The second field gets the opposite sign, so both signs of each value are tested in the
        // same write.
        values->m_FloatValues.Get()[1] = -value;
        WriteFloatBindings(*bindings, *values);
        for (uint64_t i = 0; i < bindings->floatCount; ++i)
        {
            const float expected = i == 0 ? value : -value;
            // Compared as bits: a float comparison would take 0.0 for -0.0 and would fail on NaN
            // even when it was stored correctly.
            uint32_t stored = 0;
            uint32_t wanted = 0;
            std::memcpy(&stored, bindings->floats[i].targetPtr, sizeof(stored));
            std::memcpy(&wanted, &expected, sizeof(wanted));
            EXPECT_EQ(wanted, stored) << "curve " << i << " given " << value;
        }
    }
    vorbelt::DestroyValueArray(values, m_Allocator);
    DestroyGenericBindings(bindings, m_Allocator);
    DestroyAnimationSetBindings(set, m_Allocator);
}

// Trimming works from the end of the transform list and stops at the first constant that differs
// from the pose, so the kept entries stay one leading run and keep their indices.
TEST_F(AnimatorBindingsTest, ConstantCurvesTrimOnlyFromTheLastDifferingOne)
{
    struct Row
    {
        const char* name;
        // Three values for each binding, in binding order.
        std::vector<float> constants;
        std::vector<GenericBinding> bindings;
        uint64_t kept;
    };
    const uint32_t child = Crc("Child");
    // In the third row the scale (2, 1, 1) differs from the pose, so the equal rotation before it
    // is kept too and two entries remain. In the last row the position (0, 0, 1) differs from the
    // child's (0, 0, 0).
    const Row rows[] = {
        {"an equal scale", {1, 1, 1}, {Binding(child, kBindTransformScale, 4)}, 0},
        {"an equal Euler rotation within 0.00001 degrees", {0, 0.000005f, -0.00001f}, {Binding(child, kBindTransformEuler, 4, 14)}, 0},
        {"an equal Euler rotation before a differing scale",
         {0, 0, 0, 2, 1, 1},
         {Binding(child, kBindTransformEuler, 4, 14), Binding(child, kBindTransformScale, 4)},
         2},
        {"a differing position", {0, 0, 1}, {Binding(child, kBindTransformPosition, 4)}, 1},
    };
    for (const Row& row : rows)
    {
        // With no dense curves all bindings are constants, which is why no transform may count as
        // animated.
        TestClip clip(0, row.constants, row.bindings);
        dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
        clips.push_back(&clip.clip);
        AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);
        EXPECT_EQ(0u, set->animatedTransformCount) << row.name;
        AnimatorGenericBindings* trimmed = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator);
        EXPECT_EQ(row.kept, trimmed->transformCount) << row.name;
        // The same set is bound a second time without trimming. Binding does not use it up, and
        // both results exist side by side until they are destroyed ahead of the set.
        AnimatorGenericBindings* all = CreateGenericBindings(m_Root->GetTransform(), *set, false, m_Allocator);
        EXPECT_EQ(row.bindings.size(), all->transformCount) << row.name << ": trimming off keeps all";
        DestroyGenericBindings(all, m_Allocator);
        DestroyGenericBindings(trimmed, m_Allocator);
        DestroyAnimationSetBindings(set, m_Allocator);
    }
}

TEST_F(AnimatorBindingsTest, RootEntriesAndSiblingsOfOneName)
{
    // Parented after m_Child, so it is the second of two siblings whose paths have the same hash.
    GameObject* twin = CreateGameObjectWithComponents("Child", "Transform", nullptr);
    twin->GetTransform().SetParent(&m_Root->GetTransform());
    // Path 0 stands for the root. Nine curves: root position, root scale and child position, three
    // each.
    TestClip clip(
        9, {},
        {Binding(0, kBindTransformPosition, 4), Binding(0, kBindTransformScale, 4), Binding(Crc("Child"), kBindTransformPosition, 4)});
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);
    AnimatorGenericBindings* bindings = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator);
    ASSERT_EQ(3u, bindings->transformCount);
    // Entry 1 although the clip lists it last: the set groups the values by type, so both
    // positions come together.
    EXPECT_EQ(&m_Child->GetTransform(), bindings->transforms[1].targetObject) << "the first of two siblings named alike";
    // Indices into the array of the value's own type, so root position and root scale can both be
    // 0.
    EXPECT_EQ(0, bindings->rootPositionIndex);
    EXPECT_EQ(0, bindings->rootScaleIndex);
    // The bits of 3 are already part of 11, so the expected mask is 11.
    EXPECT_EQ(11u | 3u, bindings->changeMask);
    EXPECT_TRUE(HasRootTransformBinding(*bindings, true));

    vorbelt::ValueArray* values = vorbelt::CreateValueArray(*bindings->memory->layout, m_Allocator);
    // Only the root's two values are filled in. The child's position is left alone, as the call
    // below writes nothing but the root.
    values->m_PositionValues.Get()[0] = {5, 0, 0, 0};
    values->m_ScaleValues.Get()[0] = {2, 2, 2, 0};
    // The call with root motion comes first, while the root is still at 0, so that a position
    // written by mistake would be seen.
    WriteRootTransformBindings(*bindings, *values, m_Root->GetTransform(), true);
    EXPECT_EQ(Vector3f(0, 0, 0), m_Root->GetTransform().GetLocalPosition()) << "root motion moves the root instead";
    EXPECT_EQ(Vector3f(2, 2, 2), m_Root->GetTransform().GetLocalScale()) << "the root scale is always written";
    // The same values without root motion: now the position is written as well.
    WriteRootTransformBindings(*bindings, *values, m_Root->GetTransform(), false);
    EXPECT_EQ(Vector3f(5, 0, 0), m_Root->GetTransform().GetLocalPosition());
    vorbelt::DestroyValueArray(values, m_Allocator);
    DestroyGenericBindings(bindings, m_Allocator);
    DestroyAnimationSetBindings(set, m_Allocator);
}
TEST_F(AnimatorBindingsTest, AnAnimatorWithBindingsIsInitialisedUntilTheyAreCleared)
{
    // Added by name and then looked up by its class record, the same way in every test that needs
    // an Animator.
    AddComponentByName(*m_Root, "Animator", nullptr);
    auto* animator = static_cast<Animator*>(m_Root->QueryComponentByType(Animator::GetClassRecordStatic()));
    ASSERT_NE(nullptr, animator);
    TestClip clip(7, {1.0f, 1.0f, 1.0f}, FirstClipBindings());
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);

    EXPECT_FALSE(animator->IsInitialized());
    // The Animator keeps the resulting bindings and frees them itself, while the set still belongs
    // to the test.
    animator->BindGenericCurves(*set);
    EXPECT_TRUE(animator->IsInitialized());
    ASSERT_NE(nullptr, animator->GetBindingOutput());
    EXPECT_EQ(&m_Child->GetTransform(), animator->GetBindingOutput()->transforms[0].targetObject);
    DirectorBindingList entries(MemLabel::TempAlloc);
    entries.push_back({nullptr, animator, 0, nullptr, 0});
    dynamic_array<Animator*> selected(MemLabel::TempAlloc);
    // An entry is selected once its Animator has bindings, which is the case here.
    Animator::SelectAnimators(entries, selected);
    EXPECT_EQ(1u, selected.size());

    // Static so that the listener can reach it without a capture: only a lambda that captures
    // nothing converts to a function pointer.
    static std::vector<int32_t> s_Events;
    s_Events.clear();
    const ObjectEventCallback listener = [](void*, Object*, int32_t type) { s_Events.push_back(type); };
    EventManager::AddEvent(*animator, listener, nullptr);
    animator->ClearBindings();
    // One event for the clearing, with no second one for the individual bindings.
    EXPECT_EQ(std::vector<int32_t>{Animator::kBindingsClearedEvent}, s_Events);
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ(nullptr, animator->GetBindingOutput());
    // Removed before the Animator is bound again, so the clearing caused by the callback below is
    // not recorded.
    EventManager::RemoveEvent(*animator, listener, nullptr);

    // Clearing leaves the set usable, so the same one can be bound again.
    animator->BindGenericCurves(*set);
    GetGlobalCallbacks().worldUnloading.Invoke();
    EXPECT_EQ(nullptr, animator->GetBindingOutput()) << "freed once the loaded scenes are gone";
    // Destroyed only after the callback has made the Animator let go of its bindings.
    DestroyAnimationSetBindings(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, BindingTheAvatarMakesItsDataBeforeAnyCurve)
{
    // One skeleton node: the avatar records come with every bound avatar,
    // rooted at the Animator's world pose, and go with the bindings. A
    // hierarchy without avatar is bound with a default constant of its own.
    const vorbelt_test::VorbeltBlob skeleton = vorbelt_test::WriteSkeleton({-1}, {0});
    vorbelt::TRS rest = vorbelt::TRS::Identity();
    // The pose has one node and points at rest, which therefore has to stay alive while the pose
    // is used.
    vorbelt::SkeletonPose restPose{1, {}};
    restPose.m_X.Set(&rest);
    vorbelt::AvatarConstant* avatar = vorbelt::NewAvatarConstant(&skeleton.Root<vorbelt::SkeletonConstant>(), &restPose, nullptr, nullptr,
                                                                 nullptr, -1, vorbelt::TRS::Identity(), m_Allocator);
    // The root has no parent, so these are its world values, which the avatar records below are
    // expected to start from.
    m_Root->GetTransform().SetPosition(Vector3f(2, 3, 4));
    m_Root->GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    AddComponentByName(*m_Root, "Animator", nullptr);
    auto* animator = static_cast<Animator*>(m_Root->QueryComponentByType(Animator::GetClassRecordStatic()));
    ASSERT_NE(nullptr, animator);
    struct Row
    {
        const char* name;
        bool hierarchy;
        bool withAvatar;
        bool ready;
        bool records;
    };
    // Binding is ready as soon as there is a hierarchy or an avatar. Only the row that has neither
    // expects no bindings and no records.
    const Row rows[] = {
        {"a hierarchy without avatar", true, false, true, true},
        {"no hierarchy and no avatar", false, false, false, false},
        {"no hierarchy over a skeleton", false, true, true, true},
        {"a hierarchy over a skeleton", true, true, true, true},
    };
    for (const Row& row : rows)
    {
        animator->m_HasTransformHierarchy = row.hierarchy;
        animator->SetAvatarConstant(row.withAvatar ? avatar : nullptr, nullptr);
        // Receives the constant that was just set, which is null in the rows without an avatar.
        animator->BindAvatar(animator->GetAvatarConstant());
        EXPECT_EQ(row.ready, animator->GetAvatarBindings() != nullptr) << row.name;
        const vorbelt::AvatarConstant* bound = animator->GetBoundAvatarConstant();
        // With an avatar the bound constant is that very pointer, and with nothing bound it is
        // null. What remains is the hierarchy without avatar, where the Animator supplies a
        // constant of its own.
        if (row.withAvatar || !row.ready)
        {
            EXPECT_EQ(row.ready ? avatar : nullptr, bound) << row.name;
        }
        else
        {
            // Owned by the Animator: without skeleton or human.
            ASSERT_NE(nullptr, bound) << row.name;
            EXPECT_TRUE(bound->m_AvatarSkeleton.IsNull()) << row.name;
            EXPECT_TRUE(bound->m_HumanData.IsNull()) << row.name;
        }
        const vorbelt::AvatarState* memory = animator->GetAvatarMemory();
        ASSERT_EQ(row.records, memory != nullptr) << row.name;
        if (memory != nullptr)
        {
            // The root stands at (2, 3, 4) with a scale of 2, so x is 2, z is 4 and the y scale is
            // 2.
            EXPECT_EQ(2.0f, memory->m_AvatarX.t.x) << row.name;
            EXPECT_EQ(4.0f, memory->m_AvatarX.t.z) << row.name;
            EXPECT_EQ(2.0f, memory->m_AvatarX.s.y) << row.name << ": the lossy scale";
        }
        // Each row starts from nothing bound. The checks below also show that a default constant
        // owned by the Animator does not outlive the bindings.
        animator->ClearBindings();
        EXPECT_EQ(nullptr, animator->GetAvatarMemory()) << row.name;
        EXPECT_EQ(nullptr, animator->GetAvatarBindings()) << row.name;
        EXPECT_EQ(nullptr, animator->GetBoundAvatarConstant()) << row.name;
    }
    // The Animator lets go of the avatar before it is freed, since it outlives this test body.
    animator->SetAvatarConstant(nullptr, nullptr);
    vorbelt::FreeAvatarConstant(avatar, m_Allocator);
}

TEST_F(AnimatorBindingsTest, PathsAreRelativeToTheAvatarRootTheSkeletonPicks)
{
    // Root/{Props, Armature/Hips/Spine}: the skeleton matches below Armature.
    GameObject* armature = CreateGameObjectWithComponents("Armature", "Transform", nullptr);
    // Armature hangs below Child, so the avatar root to be found lies two levels under Root.
    armature->GetTransform().SetParent(&m_Child->GetTransform());
    GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", "Camera", nullptr);
    hips->GetTransform().SetParent(&armature->GetTransform());
    GameObject* spine = CreateGameObjectWithComponents("Spine", "Transform", nullptr);
    spine->GetTransform().SetParent(&hips->GetTransform());
    // Node paths start below the skeleton's root, whose own hash is 0. The match thus depends on
    // what lies under a transform and not on its name.
    const vorbelt_test::VorbeltBlob skeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, {0, Crc("Hips"), Crc("Hips/Spine")});
    const auto& constant = skeleton.Root<vorbelt::SkeletonConstant>();
    // Armature is the transform under which both "Hips" and "Hips/Spine" exist, so it becomes the
    // start of all curve paths.
    Transform& avatarRoot = FindAvatarRoot(m_Root->GetTransform(), &constant, nullptr, 0, true);
    EXPECT_EQ(&armature->GetTransform(), &avatarRoot);
    EXPECT_EQ(&m_Root->GetTransform(), &FindAvatarRoot(m_Root->GetTransform(), nullptr, nullptr, 0, true)) << "no skeleton";

    // Hashes of plain names and not of paths: Spine appears without its parent.
    const uint32_t names[] = {Crc("Hips"), Crc("Spine")};
    EXPECT_EQ(&armature->GetTransform(), &FindAvatarRoot(m_Root->GetTransform(), &constant, names, 2, false))
        << "without a hierarchy the direct children's names count";

    // Both paths are relative to Armature. Read from Root they would have to begin with
    // "Child/Armature".
    TestClip clip(4, {}, {Binding(Crc("Hips/Spine"), kBindTransformPosition, 4), Binding(Crc("Hips"), Crc("m_Depth"), 20)});
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);
    // Binding starts at the avatar root found above; started at Root, neither curve would find its
    // target.
    AnimatorGenericBindings* bindings = CreateGenericBindings(avatarRoot, *set, true, m_Allocator);
    EXPECT_EQ(&spine->GetTransform(), bindings->transforms[0].targetObject);
    // Index 0 is the Transform and index 1 the Camera, in the order given when the object was
    // created.
    EXPECT_EQ(hips->GetComponentAtIndex(1), bindings->floats[0].targetObject);
    DestroyGenericBindings(bindings, m_Allocator);
    DestroyAnimationSetBindings(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, WithoutAHierarchyTheRootsNamedChildrenAreExposedAndPosed)
{
    // Root/{Child, Hips/Spine} over a generic skeleton of Hips and Hips/Spine:
    // only Hips is a direct child the node name list holds.
    GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", "Camera", nullptr);
    hips->GetTransform().SetParent(&m_Root->GetTransform());
    GameObject* spine = CreateGameObjectWithComponents("Spine", "Transform", nullptr);
    spine->GetTransform().SetParent(&hips->GetTransform());
    const vorbelt_test::VorbeltBlob skeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, {0, Crc("Hips"), Crc("Hips/Spine")});
    // One pose for each of the three skeleton nodes, reached through a pointer, so the vector must
    // keep its size.
    std::vector<vorbelt::TRS> rest(3, vorbelt::TRS::Identity());
    vorbelt::SkeletonPose restPose{3, {}};
    restPose.m_X.Set(rest.data());
    vorbelt::AvatarConstant* avatar = vorbelt::NewAvatarConstant(&skeleton.Root<vorbelt::SkeletonConstant>(), &restPose, nullptr, nullptr,
                                                                 nullptr, -1, vorbelt::TRS::Identity(), m_Allocator);
    ASSERT_FALSE(vorbelt::AvatarIsHuman(*avatar));
    std::vector<uint32_t> names{Crc("Root"), Crc("Hips"), Crc("Spine")};
    // The name list points straight into the vector's storage. The vector must live and stay
    // unchanged for as long as the avatar is used.
    avatar->m_AuxiliaryIDs.m_Count = 3;
    avatar->m_AuxiliaryIDs.m_Data.Set(names.data());

    TestClip clip(4, {}, {Binding(Crc("Hips"), kBindTransformPosition, 4), Binding(Crc("Hips"), Crc("m_Depth"), 20)});
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);

    // With a hierarchy a generic avatar leaves the transform curves their targets.
    AnimatorGenericBindings* generic = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator, avatar);
    ASSERT_EQ(1u, generic->transformCount);
    EXPECT_EQ(&hips->GetTransform(), generic->transforms[0].targetObject);
    // This first binding uses the hierarchy and is independent of the Animator created next, which
    // makes its own.
    DestroyGenericBindings(generic, m_Allocator);

    AddComponentByName(*m_Root, "Animator", nullptr);
    auto* animator = static_cast<Animator*>(m_Root->QueryComponentByType(Animator::GetClassRecordStatic()));
    ASSERT_NE(nullptr, animator);
    // Has to be set before binding, because it decides whether the transform curves go to the
    // scene or to the skeleton.
    animator->m_HasTransformHierarchy = false;
    animator->SetAvatarConstant(avatar, nullptr);
    // No separate call binds the avatar here: its bindings are expected to exist once the curves
    // are bound.
    animator->BindGenericCurves(*set);
    const AnimatorGenericBindings* bindings = animator->GetBindingOutput();
    ASSERT_NE(nullptr, bindings);
    EXPECT_EQ(0u, bindings->transformCount) << "the transform values go to the skeleton";
    const AvatarBindings* avatarBindings = animator->GetAvatarBindings();
    ASSERT_NE(nullptr, avatarBindings) << "the curves bind after the avatar";
    // Of the three names Hips alone qualifies: Root is the start itself and Spine a grandchild.
    // Child is a direct child, but its name is not in the list.
    ASSERT_EQ(1u, avatarBindings->exposedCount);
    EXPECT_EQ(&hips->GetTransform(), avatarBindings->exposed[0].transform);
    EXPECT_EQ(1, avatarBindings->exposed[0].skeletonNode);
    EXPECT_EQ(m_Root->GetInstanceID(), avatarBindings->gameObjectID);
    EXPECT_EQ(0u, avatarBindings->skeletonNodeCount) << "no skeleton transforms without a hierarchy";
    EXPECT_EQ(1u, bindings->scaleFlagCount);
    ASSERT_NE(nullptr, bindings->memory->skeletonValueMap);
    // With no transform target left, the position value reaches the pose through this map from
    // skeleton node to value index.
    EXPECT_EQ(0, bindings->memory->skeletonValueMap[1].m_PositionIndex) << "the Hips position curve drives node 1";
    EXPECT_EQ(hips->GetComponentAtIndex(1), bindings->floats[0].targetObject) << "a float curve binds on the exposed transform";

    std::vector<vorbelt::TRS> global(3, vorbelt::TRS::Identity());
    // Hips at (3, 2, 1) seen from a root at (1, 0, 0) gives the local position (2, 2, 1) expected
    // below.
    global[1].t = {3, 2, 1, 0};
    // A pose the Spine must not receive. If grandchildren were written, its local position would
    // no longer be zero.
    global[2].t = {9, 9, 9, 0};
    vorbelt::SkeletonPose globalPose{3, {}};
    globalPose.m_X.Set(global.data());
    vorbelt::TRS rootPose = vorbelt::TRS::Identity();
    rootPose.t = {1, 0, 0, 0};
    WriteExposedTransforms(*bindings, rootPose, globalPose, *avatarBindings);
    const Vector3f posed = hips->GetTransform().GetLocalPosition();
    EXPECT_NEAR(2.0f, posed.x, 1e-5f) << "relative to the root's pose";
    EXPECT_NEAR(2.0f, posed.y, 1e-5f);
    EXPECT_NEAR(1.0f, posed.z, 1e-5f);
    EXPECT_EQ(Vector3f(0, 0, 0), spine->GetTransform().GetLocalPosition()) << "a grandchild is not exposed";
    EXPECT_EQ(Vector3f(0, 0, 0), m_Child->GetTransform().GetLocalPosition());

    // Destroys the Animator together with its bindings, which refer to the set and the avatar, so
    // these two are freed only afterwards.
    DestroyObjectHighLevel(m_Root, true);
    m_Root = nullptr;
    DestroyAnimationSetBindings(set, m_Allocator);
    vorbelt::FreeAvatarConstant(avatar, m_Allocator);
}

TEST_F(AnimatorBindingsTest, AHumanBoneTakesNoTransformCurve)
{
    // Every node of the hand-built humanoid a transform below the root, named
    // N<node> and identified by its path.
    std::unique_ptr<vorbelt_test::HumanFigure> figure = vorbelt_test::WriteHumanFigure();
    const vorbelt::SkeletonConstant& skeleton = figure->Skeleton();
    // Holds the transform made for each skeleton node at that node's index.
    const std::vector<Transform*> nodes = animation_test::BuildHumanoidHierarchy(skeleton, m_Root->GetTransform());
    vorbelt::AvatarConstant* human = vorbelt::NewAvatarConstant(&skeleton, &figure->ReferencePose(), nullptr, &figure->Human(), nullptr, -1,
                                                                vorbelt::TRS::Identity(), m_Allocator);
    // The skeleton node index of the left hand, a bone that the human pose drives.
    const auto hand = static_cast<size_t>(figure->Node(vorbelt::kLeftHand));
    const uint32_t* ids = skeleton.m_NodeIDs.Get();
    // One curve on a human bone and one on a transform outside the skeleton, as a counterpart that
    // must still bind.
    TestClip clip(6, {}, {Binding(ids[hand], kBindTransformPosition, 4), Binding(Crc("Child"), kBindTransformPosition, 4)});
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, m_Allocator);
    AnimatorGenericBindings* bindings = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator, human);
    // The curve on the hand keeps its entry and just has no target, so the indices of the other
    // entries do not shift.
    ASSERT_EQ(2u, bindings->transformCount);
    for (uint64_t i = 0; i < bindings->transformCount; ++i)
    {
        // Found by path, since the set orders its curves by hash and either one may come first.
        const bool onHand = set->transformBindings[i].path == ids[hand];
        EXPECT_EQ(onHand ? nullptr : &m_Child->GetTransform(), bindings->transforms[i].targetObject) << "the hand: " << onHand;
    }
    DestroyGenericBindings(bindings, m_Allocator);

    // The avatar's own record: every node at its transform, posed from the
    // scene, and cleared when a transform goes.
    AvatarBindings* avatarBindings = CreateAvatarBindings(m_Root->GetTransform(), human, true, m_Allocator);
    ASSERT_NE(nullptr, avatarBindings);
    ASSERT_EQ(skeleton.m_NodeCount, avatarBindings->skeletonNodeCount) << "the skeleton's transforms, for the human passes";
    for (uint32_t node = 0; node < skeleton.m_NodeCount; ++node)
        EXPECT_EQ(nodes[node], avatarBindings->skeletonTransforms[node]) << "node " << node;
    EXPECT_EQ(3u, avatarBindings->changeMask);
    EXPECT_EQ(0u, avatarBindings->exposedCount);
    // Moved after the record was made and before it is made again, so the y of 2 below can come
    // only from reading the scene anew.
    nodes[hand]->SetLocalPosition(Vector3f(1, 2, 3));
    DestroyAvatarBindings(avatarBindings, m_Allocator);
    avatarBindings = CreateAvatarBindings(m_Root->GetTransform(), human, true, m_Allocator);
    EXPECT_EQ(2.0f, avatarBindings->defaultPose[hand].t.y) << "the default pose is the bound transform's";
    std::vector<vorbelt::TRS> pose(skeleton.m_NodeCount, vorbelt::TRS::Identity());
    // Each node gets its own index as z, so a transform that received another node's pose would be
    // noticed.
    for (uint32_t node = 0; node < skeleton.m_NodeCount; ++node)
        pose[node].t = {0.0f, 0.0f, static_cast<float>(node), 0.0f};
    vorbelt::SkeletonPose skeletonPose{skeleton.m_NodeCount, {}};
    skeletonPose.m_X.Set(pose.data());
    const Vector3f rootBefore = nodes[0]->GetLocalPosition();
    // Starts at node 1, which leaves node 0, the skeleton's root, where it was.
    WriteSkeletonTransforms(*avatarBindings, skeletonPose, 1);
    EXPECT_EQ(rootBefore, nodes[0]->GetLocalPosition()) << "nodes before the first stay";
    EXPECT_EQ(static_cast<float>(hand), nodes[hand]->GetLocalPosition().z);
    const size_t last = skeleton.m_NodeCount - 1;
    DestroyObjectHighLevel(&nodes[last]->GetGameObject(), true);
    // The entry becomes null but stays in place, so the nodes still match their indices in the
    // pose.
    EXPECT_EQ(nullptr, avatarBindings->skeletonTransforms[last]) << "a destroyed transform leaves its node";
    // The write has to pass over the emptied entry, and the record can still be destroyed
    // afterwards.
    WriteSkeletonTransforms(*avatarBindings, skeletonPose, 1);
    DestroyAvatarBindings(avatarBindings, m_Allocator);

    // The same skeleton and pose without the human data, so any difference from the results above
    // comes from that data alone.
    vorbelt::AvatarConstant* generic = vorbelt::NewAvatarConstant(&skeleton, &figure->ReferencePose(), nullptr, nullptr, nullptr, -1,
                                                                  vorbelt::TRS::Identity(), m_Allocator);
    bindings = CreateGenericBindings(m_Root->GetTransform(), *set, true, m_Allocator, generic);
    for (uint64_t i = 0; i < bindings->transformCount; ++i)
    {
        if (set->transformBindings[i].path == ids[hand])
        {
            EXPECT_EQ(nodes[hand], bindings->transforms[i].targetObject) << "a generic avatar leaves the curve its target";
        }
    }
    DestroyGenericBindings(bindings, m_Allocator);
    avatarBindings = CreateAvatarBindings(m_Root->GetTransform(), generic, true, m_Allocator);
    // A generic avatar leaves the transforms to their own curves, so there is nothing for the
    // avatar record to write and its mask is 0.
    EXPECT_EQ(0u, avatarBindings->skeletonNodeCount) << "a generic avatar binds no skeleton transform";
    EXPECT_EQ(0u, avatarBindings->changeMask);
    DestroyAvatarBindings(avatarBindings, m_Allocator);
    DestroyAnimationSetBindings(set, m_Allocator);
    // The avatars are freed last, after every binding made from them.
    vorbelt::FreeAvatarConstant(generic, m_Allocator);
    vorbelt::FreeAvatarConstant(human, m_Allocator);
}
} // namespace
