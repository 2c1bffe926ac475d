#pragma once

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/ControllerWriter.h"

namespace animation_test
{
// Registered by the test programs that use it, under this class identifier.
constexpr int32_t kTestControllerClassID = 1391;

// A controller asset built from a hand-built controller description: its
// constant lives in one block of exactly its size; the clips and behaviours
// are given as instance identifiers.
class TestAnimatorController : public RuntimeAnimatorController
{
    KORVA_DECLARE_OBJECT_CLASS(TestAnimatorController, RuntimeAnimatorController)
public:
    TestAnimatorController(MemoryLabel label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}
    ~TestAnimatorController() override { FreeConstant(); }
    static void InitializeClass() {}
    static void CleanupClass() {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void SetDescription(const vorbelt_test::ControllerDescription& description)
    {
        FreeConstant();
        const vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteController(description);
        m_Constant = ::operator new (blob.bytes.size(), std::align_val_t{16});
        std::memcpy(m_Constant, blob.bytes.data(), blob.bytes.size());
        set.parameterCurves.resize_initialized(Constant()->m_Values->m_Count, -1);
    }
    const vorbelt::ControllerConstant* Constant() const { return static_cast<const vorbelt::ControllerConstant*>(m_Constant); }

    vorbelt::ControllerConstant* GetControllerConstant(bool) override
    {
        return answersConstant ? static_cast<vorbelt::ControllerConstant*>(m_Constant) : nullptr;
    }
    AnimationSetBindings* GetAnimationSetBindings() override { return builtSet != nullptr ? builtSet : &set; }
    const dynamic_array<InstanceID>& GetAnimationClipIDs() const override { return clips; }
    const dynamic_array<InstanceID>& GetStateMachineBehaviourIDs() const override
    {
        if (watched != nullptr)
            curvesBoundWhenAsked.push_back(watched->GetBindingOutput() != nullptr);
        return behaviours;
    }
    bool CanRunInJobs() const override { return jobs; }
    // The behaviour map of ranges and indices, when it has ranges.
    int32_t ControllerQuery(int32_t query, void* data) override
    {
        if (query != kStateMachineBehaviourMapQuery || ranges.empty())
            return 0;
        *static_cast<StateMachineBehaviourMap*>(data) = {ranges.data(), static_cast<uint32_t>(ranges.size()), indices.data(),
                                                         static_cast<uint32_t>(indices.size())};
        return 1;
    }
    std::vector<StateMachineBehaviourRange> ranges;
    std::vector<uint32_t> indices;

    dynamic_array<InstanceID> clips{MemLabel::DynamicArray};
    dynamic_array<InstanceID> behaviours{MemLabel::DynamicArray};
    AnimationSetBindings set;
    // A set built from the clips, answered in place of set; owned by the test.
    AnimationSetBindings* builtSet = nullptr;
    // Per behaviour query of a controller playable: whether the watched
    // Animator's curves were bound by then.
    const Animator* watched = nullptr;
    mutable std::vector<bool> curvesBoundWhenAsked;
    bool answersConstant = true;
    bool jobs = true;

private:
    void FreeConstant()
    {
        if (m_Constant != nullptr)
            ::operator delete (m_Constant, std::align_val_t{16});
        m_Constant = nullptr;
    }
    void* m_Constant = nullptr;
};

// A state whose one tree is one leaf of the clip; no tree for a clip of -1.
inline vorbelt_test::StateDescription ClipState(const std::string& name, int32_t clip)
{
    vorbelt_test::StateDescription state;
    state.name = name;
    if (clip < 0)
        return state;
    vorbelt_test::BlendTreeDescription tree;
    vorbelt_test::BlendNodeDescription leaf;
    leaf.clipIndex = clip;
    tree.nodes.push_back(leaf);
    state.trees.push_back(tree);
    return state;
}

// States A and B (clips 0 and 1, or no motions), A to B on the trigger "Go"
// over 0.1 s, a float "Speed", an int "Count" and a bool "Flag"; one state
// machine per layer.
inline vorbelt_test::ControllerDescription GoController(uint32_t layers = 1, bool withClips = true)
{
    vorbelt_test::ControllerDescription description;
    description.parameters = {{"Go", vorbelt::kTriggerType, 0.0f},
                              {"Speed", vorbelt::kFloatType, 0.0f},
                              {"Count", vorbelt::kIntType, 0.0f},
                              {"Flag", vorbelt::kBoolType, 0.0f}};
    vorbelt_test::StateMachineDescription machine;
    vorbelt_test::StateDescription a = ClipState("A", withClips ? 0 : -1);
    vorbelt_test::TransitionDescription go;
    go.destination = 1;
    go.duration = 0.1f;
    go.fixedDuration = true;
    go.conditions.push_back({vorbelt::kConditionIf, "Go", 0.0f});
    a.transitions.push_back(go);
    machine.states = {a, ClipState("B", withClips ? 1 : -1)};
    for (uint32_t l = 0; l < layers; ++l)
    {
        description.stateMachines.push_back(machine);
        vorbelt_test::LayerDescription layer;
        layer.stateMachine = l;
        description.layers.push_back(layer);
    }
    return description;
}

// An Animator on a new game object "Root" playing the controller.
inline Animator& MakeControllerAnimator(RuntimeAnimatorController& controller, GameObject*& root)
{
    root = CreateGameObjectWithComponents("Root", "Transform", "Animator", nullptr);
    auto* animator = static_cast<Animator*>(root->GetComponentAtIndex(1));
    animator->m_Controller = PPtr<Object>(&controller);
    animator->Rebind(false);
    if (animator->GetPlayRecord() == nullptr && animator->GetControllerPlayable() != nullptr)
        animator->Play(animator->GetControllerPlayable()->GetHandle(), nullptr);
    return *animator;
}

// One frame of an Animator playing its controller: the director's prepare
// of its controller playable, then both passes.
inline void ControllerFrame(Animator& animator, float delta, uint32_t updateId)
{
    FrameData& frame = animator.GetPlayRecord()->m_FrameData;
    frame.m_LastTime = frame.m_Time;
    frame.m_Time += delta;
    frame.m_UpdateId = updateId;
    AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    playable->PrepareFrame(frame, nullptr);
    DirectorBindingList entries(MemLabel::TempAlloc);
    entries.push_back({animator.GetPlayRecord(), &animator, 0, playable, 0});
    Animator::AnimatorUpdatePass(entries);
    Animator::AnimatorEvaluatePass(entries);
}
} // namespace animation_test
