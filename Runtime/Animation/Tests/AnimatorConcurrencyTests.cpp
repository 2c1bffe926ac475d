// Both Animator passes over 100 Animators on 4 workers, with a skin pose job
// chained on each Animator's fence and stored back into it, as a skinned mesh
// renderer schedules it; the next frame's update waits for it. The Animators
// have no transform hierarchy: the write-back job poses their skeletons.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestWorld.h"
#include "Runtime/Animation/Tests/Common/TestAnimatorController.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Animation/Tests/Common/AnimationTestEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new animation_test::AnimationTestEnvironment());

using animation_test::Binding;
using animation_test::Crc;

constexpr int32_t kAnimatorCount = 100;

TEST(AnimatorConcurrencyTest, PassesOfHundredAnimatorsWithSkinJobsOnTheirFences)
{
    // Declared before the objects below, so it is destroyed after them: the job threads and the
    // director are still there while clip and the vectors go away.
    animation_test::JobsAndDirector world(4);

    vorbelt_test::ClipDescription description;
    description.denseCurveCount = 3;
    description.denseFrameCount = 2;
    // Samples are laid out frame by frame, three curves each, so at 1 frame per second x, y and z
    // run from 0 to 1, 2 and 3 over the first second. At 0.5 s the child stands at x 0.5, y 1.0,
    // the values checked at the end.
    description.denseSamples = {0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f};
    description.denseSampleRate = 1.0f;
    vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteClip(description);
    AnimationClip clip(MemLabel::BaseObject, kCreateObjectDefault);
    dynamic_array<GenericBinding> bindings(MemLabel::Animation);
    bindings.push_back(Binding(Crc("Child"), kBindTransformPosition, 4));
    clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(bindings));

    vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
    std::vector<GameObject*> roots;
    std::vector<Transform*> children;
    std::vector<Animator*> animators;
    std::vector<AnimationClipPlayable*> playables;
    // A root and its exposed child "Child", whose node the clip's curve names.
    vorbelt_test::VorbeltBlob skeleton = vorbelt_test::WriteSkeleton({-1, 0}, {0, Crc("Child")});
    // One identity transform for each of the two skeleton nodes. With the root at identity, the
    // child's animated position reaches its bone matrix unchanged.
    vorbelt::TRS defaultX[2] = {vorbelt::TRS::Identity(), vorbelt::TRS::Identity()};
    vorbelt::SkeletonPose defaultPose{2, {}};
    defaultPose.m_X.Set(defaultX);
    vorbelt::AvatarConstant* avatar = vorbelt::NewAvatarConstant(&skeleton.Root<vorbelt::SkeletonConstant>(), &defaultPose, nullptr,
                                                                 nullptr, nullptr, -1, vorbelt::TRS::Identity(), allocator);
    // Names in skeleton node order: index 0 is the root, index 1 the child whose parent is 0. The
    // clip's binding finds its node through the hash at index 1.
    uint32_t nodeNames[2] = {Crc("Animated"), Crc("Child")};
    avatar->m_AuxiliaryIDs.m_Count = 2;
    avatar->m_AuxiliaryIDs.m_Data.Set(nodeNames);
    for (int32_t i = 0; i < kAnimatorCount; ++i)
    {
        GameObject* root = CreateGameObjectWithComponents("Animated", "Transform", "Animator", nullptr);
        GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        child->GetTransform().SetParent(&root->GetTransform());
        // Components are created in the order named, so the Transform is index 0 and the Animator
        // index 1.
        auto* animator = static_cast<Animator*>(root->GetComponentAtIndex(1));
        animator->m_HasTransformHierarchy = false;
        // One avatar constant serves all 100 Animators, so it can be freed only after the last of
        // them is destroyed.
        animator->SetAvatarConstant(avatar, nullptr);
        AnimationClipPlayable* playable = AnimationClipPlayable::Create(allocator, 16);
        playable->SetClip(&clip);
        animator->Play(playable->GetHandle(), nullptr);
        ASSERT_TRUE(animator->IsInitialized());
        roots.push_back(root);
        children.push_back(&child->GetTransform());
        animators.push_back(animator);
        playables.push_back(playable);
    }

    // Sixteen floats per Animator. Each job is given the slice that starts at i * 16, so jobs of
    // different Animators have no output element in common.
    std::vector<float> matrices(static_cast<size_t>(kAnimatorCount) * 16, 0.0f);
    // Its address goes into every job record, so it has to outlive the jobs of all ten frames. It
    // picks skeleton node 1, the child.
    const uint16_t bone = 1;
    uint32_t updateId = 0;
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        DirectorBindingList entries(MemLabel::TempAlloc);
        animation_test::AdvanceAnimators(animators, playables, 0.05, ++updateId, entries);
        // The update pass comes before the evaluate pass, and both take the list that
        // AdvanceAnimators has just filled for this frame and its new update id.
        Animator::AnimatorUpdatePass(entries);
        Animator::AnimatorEvaluatePass(entries);
        for (int32_t i = 0; i < kAnimatorCount; ++i)
        {
            Animator& animator = *animators[static_cast<size_t>(i)];
            // The record is allocated rather than kept on the stack because the job may still run
            // after this iteration has ended.
            auto* record = static_cast<SkinPoseJobRecord*>(MallocWithLabel(sizeof(SkinPoseJobRecord), MemLabel::TempJobAlloc, 8));
            *record = {&animator, &bone, 0, 1, nullptr, 0, &matrices[static_cast<size_t>(i) * 16]};
            // A reference to the Animator's own fence, not a copy, so that the assignment below
            // reaches the Animator.
            JobFence& fence = *GetIAnimation()->GetAnimatorFence(animator);
            JobFence skinning;
            ScheduleJobDepends(
                skinning, [](void* data) { GetSkinPoseJobHook()(static_cast<SkinPoseJobRecord*>(data)); }, record, fence);
            // The old fence is first used as the dependency and only then overwritten. Without
            // this store the next frame's update would not wait for the skin job, and could change
            // the pose while the job reads it.
            fence = skinning;
        }
    }
    // The main thread waits here before it reads the matrices and child transforms, which the jobs
    // of the last frame may still be writing.
    for (Animator* animator : animators)
        SyncFence(animator->GetEvaluationFence());
    for (int32_t i = 0; i < kAnimatorCount; ++i)
    {
        // Ten frames of 0.05 s reach 0.5 s. Element 13 is the y translation of the bone: 2 * 0.5 =
        // 1. The child's x is 1 * 0.5, which shows that the write-back ran as well as the
        // skinning.
        EXPECT_FLOAT_EQ(1.0f, matrices[static_cast<size_t>(i) * 16 + 13]);
        EXPECT_FLOAT_EQ(0.5f, children[static_cast<size_t>(i)]->GetLocalPosition().x);
    }

    // The Animators go first, then the playables they were playing, and last the avatar constant
    // they shared.
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root, true);
    for (AnimationClipPlayable* playable : playables)
        playable->ReleaseRecursive(allocator);
    vorbelt::FreeAvatarConstant(avatar, allocator);
}

// Controller playables of one shared controller stepped in a job group, as
// the director's prepare step runs a graph that may run in jobs: each ends as
// the same playable stepped alone on the main thread.
TEST(AnimatorConcurrencyTest, ControllerPlayablesOfOneControllerStepInParallel)
{
    animation_test::JobsAndDirector world(4);
    animation_test::TestAnimatorController controller(MemLabel::BaseObject, kCreateObjectDefault);
    controller.SetDescription(animation_test::GoController(2, false));
    vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
    constexpr int32_t kCount = 16;
    std::vector<AnimatorControllerPlayable*> playables;
    // One playable more than the job count: indices 0 to 15 are stepped by the jobs, index 16
    // alone on the main thread as the reference.
    for (int32_t i = 0; i < kCount + 1; ++i)
    {
        playables.push_back(AnimatorControllerPlayable::Create(
            allocator.Allocate(sizeof(AnimatorControllerPlayable), alignof(AnimatorControllerPlayable))));
        playables.back()->SetController(&controller);
    }
    ASSERT_TRUE(playables[0]->CanRunInJobs());
    struct Step
    {
        AnimatorControllerPlayable** playables;
        // The pointer comes from playables.data(), taken after the last push_back, so the vector
        // does not reallocate under it.
        FrameData frame;
    } step{playables.data(), {}};
    const int32_t go = Animator::StringToHash("Go");
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        // The last time takes the old time before it advances. Doing it the other way round would
        // give each step a length of 0.
        step.frame.m_LastTime = step.frame.m_Time;
        step.frame.m_Time += 0.02;
        ++step.frame.m_UpdateId;
        // Fires in frames 5, 15, 25 and 35, for the serial playable too. The triggers are set
        // before the jobs are scheduled, so no job is stepping a playable at that moment.
        if (frame % 10 == 5)
            for (AnimatorControllerPlayable* playable : playables)
                playable->SetTrigger(go);
        JobFence fence;
        ScheduleJobForEach(
            fence,
            [](void* userData, unsigned index)
            {
                auto* s = static_cast<Step*>(userData);
                // The index selects a different playable for each call. What the calls have in
                // common is the controller and the frame data.
                s->playables[index]->Update(s->frame, nullptr, false);
            },
            &step, kCount);
        // step.frame is shared with the jobs and changes at the top of the next iteration, so the
        // group has to be finished by then.
        SyncFence(fence);
        playables[kCount]->Update(step.frame, nullptr, false);
    }
    const vorbelt::StateMachineMemory& alone = *playables[kCount]->GetLayerStateMachineMemory(1);
    EXPECT_EQ(1u, alone.m_CurrentStateIndex) << "the trigger moved the serial playable to B";
    for (int32_t i = 0; i < kCount; ++i)
    {
        const vorbelt::StateMachineMemory& memory = *playables[static_cast<size_t>(i)]->GetLayerStateMachineMemory(1);
        // Compared for exact equality, with no tolerance: the same steps from the same start must
        // give the same numbers on whatever thread they run.
        EXPECT_EQ(alone.m_CurrentStateIndex, memory.m_CurrentStateIndex) << i;
        EXPECT_EQ(alone.m_CurrentStatePreviousTime, memory.m_CurrentStatePreviousTime) << i;
    }
    for (AnimatorControllerPlayable* playable : playables)
    {
        // The controller is detached while it still exists; it is a local and is destroyed only
        // when the test returns.
        playable->SetController(nullptr);
        playable->Release(allocator);
    }
}
} // namespace
