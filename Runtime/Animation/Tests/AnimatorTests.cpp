// The Animator component: its stored form, registration by update mode, its
// lifecycle without bindings and visibility without renderers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Fuzz/AnimatorVersion2.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Owns the GameObjects a test creates: MakeAnimator records each one, and TearDown destroys them
// even after a failed ASSERT has left the test body early.
class AnimatorTest : public ::testing::Test
{
protected:
    Animator& MakeAnimator(bool active = true)
    {
        // The Transform is listed first, so the Animator sits at component index 1, which the cast
        // below relies on.
        GameObject* gameObject = CreateGameObjectWithComponents("Animated", "Transform", "Animator", nullptr);
        m_Roots.push_back(gameObject->GetInstanceID());
        if (!active)
            gameObject->SetActive(false);
        return *static_cast<Animator*>(gameObject->GetComponentAtIndex(1));
    }
    void TearDown() override
    {
        // Objects are looked up again by instance ID at this point, so no raw pointer is held
        // across the test body.
        for (InstanceID id : m_Roots)
            DestroyObjectHighLevel(Object::IDToPointer(id), true);
    }
    std::vector<InstanceID> m_Roots;
};

TEST_F(AnimatorTest, RegisteredAsClass95BelowTheDirectorPlayer)
{
    // The literal 95 is used instead of ClassID::kAnimator, so a renumbered enumerator would not
    // slip through.
    const ClassRecord* record = GetClassRegistry()->FindClassByClassID(95);
    ASSERT_NE(nullptr, record);
    EXPECT_STREQ("Animator", record->className);
    EXPECT_TRUE(record->IsDerivedFrom(DirectorPlayer::GetClassRecordStatic()));
    EXPECT_EQ(&Animator::GetClassRecordStatic(), record);
}

TEST_F(AnimatorTest, StoredFormVersion3)
{
    Animator& animator = MakeAnimator();
    TypeTree tree;
    FindObjectTransferFunctions(animator.GetClassRecord())->generateTypeTree(animator, tree, 0);
    EXPECT_EQ(3, tree.GetNode(0).m_Version);
    std::vector<std::string> fields;
    // Walks the direct children of the root in stored order, so a reordered, renamed or resized
    // field breaks the comparison. The mask 0x804000 keeps two flag bits: 0x4000 prints as 16384,
    // 0x800000 as 8388608, and both together as 8404992.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type() + ":" + std::to_string(child.GetNode().m_ByteSize) + ":" +
                         std::to_string(child.GetNode().m_MetaFlag & 0x804000));
    EXPECT_EQ(
        (std::vector<std::string>{"m_GameObject:PPtr<GameObject>:12:0", "m_Enabled:UInt8:1:16384", "m_Avatar:PPtr<Avatar>:12:0",
                                  "m_Controller:PPtr<RuntimeAnimatorController>:12:0", "m_CullingMode:int:4:0", "m_UpdateMode:int:4:0",
                                  "m_ApplyRootMotion:bool:1:8388608", "m_LinearVelocityBlending:bool:1:8404992",
                                  "m_HasTransformHierarchy:bool:1:8388608", "m_AllowConstantClipSamplingOptimization:bool:1:8404992"}),
        fields);

    // These four values differ from what ResetToDefaults gives, so a field lost on the way would
    // show in the copy. The blending and sampling flags are left alone and are expected to arrive
    // as false and true.
    animator.m_CullingMode = 2;
    animator.m_UpdateMode = 1;
    animator.m_ApplyRootMotion = true;
    animator.m_HasTransformHierarchy = false;
    MemoryStream stream;
    stream.Write(animator, kTransferSkipGameObjectReference);
    const std::string bytes = stream.Bytes();
    Animator& copy = MakeAnimator();
    stream.Read(copy, kTransferSkipGameObjectReference);
    EXPECT_EQ(2, copy.m_CullingMode);
    EXPECT_EQ(1, copy.m_UpdateMode);
    EXPECT_TRUE(copy.m_ApplyRootMotion);
    EXPECT_FALSE(copy.m_LinearVelocityBlending);
    EXPECT_FALSE(copy.m_HasTransformHierarchy);
    EXPECT_TRUE(copy.m_AllowConstantClipSamplingOptimization);
    MemoryStream again;
    again.Write(copy, kTransferSkipGameObjectReference);
    EXPECT_EQ(bytes, again.Bytes()) << "written back byte for byte";
}

// The form the engine-class fuzz entry seeds with.
TEST_F(AnimatorTest, Version2ReadsThePhysicsFlagAsTheUpdateMode)
{
    struct Row
    {
        bool written;
        bool animatePhysics;
        int32_t storedMode;
        int32_t mode;
    };
    // The stored mode never decides the result. Row one stores 2 but its flag is true, giving 1;
    // row two stores 1 but its flag is false, giving 0; row three has no flag, which counts as
    // false and gives 0 although 2 is stored.
    for (const Row& row : {Row{true, true, 2, 1}, Row{true, false, 1, 0}, Row{false, false, 2, 0}})
    {
        AnimatorVersion2Form form;
        form.writesPhysicsFlag = row.written;
        form.animatePhysics = row.animatePhysics;
        form.updateMode = row.storedMode;
        form.cullingMode = 2;
        TypeTree tree;
        MakeAnimatorVersion2Tree(form, tree);
        std::vector<uint8_t> bytes = WriteAnimatorVersion2(form);
        // The whole buffer is presented as a single block. The source gets the address of this
        // local pointer, so both it and bytes have to stay alive until the read has ended.
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());

        Animator& animator = MakeAnimator();
        // Starting from 2 shows that the read really assigns the mode: in row three a field left
        // untouched would still be 2, not 0.
        animator.m_UpdateMode = 2;
        ConvertingReadTransfer transfer;
        transfer.SetupRead(tree, source, 0, bytes.size(), kTransferSkipGameObjectReference, MemLabel::BaseObject);
        FindObjectTransferFunctions(ClassID::kAnimator)->convertingRead(animator, transfer);
        transfer.EndRead();
        EXPECT_EQ(row.mode, animator.m_UpdateMode) << row.written << row.animatePhysics;
        EXPECT_EQ(2, animator.m_CullingMode);
        EXPECT_TRUE(animator.m_ApplyRootMotion);
        EXPECT_TRUE(animator.m_HasTransformHierarchy) << "absent fields keep their values";
    }
}

TEST_F(AnimatorTest, ResetKeepsAvatarControllerBlendingAndSampling)
{
    Animator& animator = MakeAnimator();
    // Every field is moved off its initial value first, so kept and reset fields can be told
    // apart. 12 and 14 are arbitrary IDs that are only compared as numbers here.
    animator.m_Avatar.SetInstanceID(12);
    animator.m_Controller.SetInstanceID(14);
    animator.m_CullingMode = 2;
    animator.m_UpdateMode = 2;
    animator.m_ApplyRootMotion = true;
    animator.m_LinearVelocityBlending = true;
    animator.m_HasTransformHierarchy = false;
    animator.m_AllowConstantClipSamplingOptimization = false;
    animator.ResetToDefaults();
    EXPECT_EQ(12, animator.m_Avatar.GetInstanceID());
    EXPECT_EQ(14, animator.m_Controller.GetInstanceID());
    EXPECT_EQ(0, animator.m_CullingMode);
    EXPECT_EQ(0, animator.m_UpdateMode);
    EXPECT_FALSE(animator.m_ApplyRootMotion);
    EXPECT_TRUE(animator.m_LinearVelocityBlending);
    EXPECT_TRUE(animator.m_HasTransformHierarchy);
    EXPECT_FALSE(animator.m_AllowConstantClipSamplingOptimization);
}

TEST_F(AnimatorTest, PhasesAndTimeModeByUpdateMode)
{
    Animator& animator = MakeAnimator();
    struct Row
    {
        int32_t mode;
        int32_t update;
        int32_t evaluate;
        int32_t timeMode;
    };
    // Mode 1 moves the two passes to phases 0 and 1 instead of 3 and 4, and mode 2 changes only
    // the time mode. The values 5 and -1 act like mode 0.
    for (const Row& row : {Row{0, 3, 4, 1}, Row{1, 0, 1, 1}, Row{2, 3, 4, 2}, Row{5, 3, 4, 1}, Row{-1, 3, 4, 1}})
    {
        animator.m_UpdateMode = row.mode;
        DirectorPlayerCallbackList callbacks(MemLabel::TempAlloc);
        animator.GetPlayerLoopCallback(callbacks);
        ASSERT_EQ(2u, callbacks.size());
        EXPECT_EQ(&Animator::AnimatorUpdatePass, callbacks[0].function);
        EXPECT_EQ(row.update, callbacks[0].phase) << row.mode;
        EXPECT_EQ(&Animator::AnimatorEvaluatePass, callbacks[1].function);
        EXPECT_EQ(row.evaluate, callbacks[1].phase) << row.mode;
        EXPECT_EQ(row.timeMode, animator.GetTimeMode()) << row.mode;
        // The fallback for unknown modes applies on use only, so -1 stays -1 in the field and is
        // not rewritten as 0.
        EXPECT_EQ(row.mode, animator.m_UpdateMode) << "the stored value is kept";
    }
}

TEST_F(AnimatorTest, WithoutBindingsNothingIsInitialisedAndCullingFollowsTheMode)
{
    Animator& inactive = MakeAnimator(false);
    EXPECT_FALSE(inactive.IsInitialized());
    Animator& animator = MakeAnimator();
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_FALSE(animator.GetBoundPlayable().IsValid());
    EXPECT_EQ(nullptr, animator.GetStateMachineBehaviours());
    EXPECT_FLOAT_EQ(1.0f, animator.GetSpeed());

    struct Row
    {
        int32_t cullingMode;
        bool visible;
    };
    // With no renderers below the Animator, only mode 0 counts as visible; modes 1 and 2 do not.
    for (const Row& row : {Row{0, true}, Row{1, false}, Row{2, false}})
    {
        animator.m_CullingMode = row.cullingMode;
        animator.Rebind(false);
        EXPECT_EQ(row.visible, animator.IsVisible()) << row.cullingMode;
    }
    DirectorBindingList entries(MemLabel::TempAlloc);
    // One entry is active and one inactive, so an empty result shows that missing initialisation
    // alone is enough to be skipped.
    entries.push_back({nullptr, &animator, 0, nullptr, 0});
    entries.push_back({nullptr, &inactive, 0, nullptr, 0});
    dynamic_array<Animator*> selected(MemLabel::TempAlloc);
    Animator::SelectAnimators(entries, selected);
    EXPECT_TRUE(selected.empty()) << "uninitialised Animators are skipped";
}
TEST_F(AnimatorTest, RendererEventsDriveVisibilityInCullingMode1)
{
    Animator& animator = MakeAnimator();
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", "MeshRenderer", nullptr);
    // Parenting has to come before Rebind, which then finds the renderer below the Animator and
    // watches it.
    body->GetTransform().SetParent(&animator.GetGameObject().GetTransform());
    auto* renderer = static_cast<Renderer*>(body->GetComponentAtIndex(1));
    animator.m_CullingMode = 1;
    animator.Rebind(false);
    EXPECT_EQ(1u, animator.GetWatchedRendererCount());
    EXPECT_FALSE(animator.IsVisible()) << "a renderer outside the scene is not visible";

    // The visibility events are raised by hand, and each one takes effect without another Rebind.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animator.IsVisible());
    // Visible again before destruction, so the final false comes from losing the renderer and not
    // from the earlier invisible event.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    // Destruction alone updates count and visibility. The pointers body and renderer dangle from
    // here on and must not be used.
    DestroyObjectHighLevel(body, true);
    EXPECT_EQ(0u, animator.GetWatchedRendererCount());
    EXPECT_FALSE(animator.IsVisible()) << "the last visible renderer is gone";

    animator.m_CullingMode = 0;
    animator.Rebind(false);
    EXPECT_TRUE(animator.IsVisible());
}
} // namespace
