#include "tools/TestSupport/StateMachineFakeGraph.h"

namespace vorbelt_test
{
namespace
{
vorbelt::Playable* AsHandle(FakePlayable* playable)
{
    return reinterpret_cast<vorbelt::Playable*>(playable);
}
} // namespace

FakeGraph::FakeGraph(uint32_t motionSets, uint32_t clipInputs)
{
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        FakePlayable* transition = Make(FakePlayable::kMixer, "transition" + std::to_string(m));
        for (const char* side : {"current", "next", "interrupted"})
        {
            FakePlayable* mixer = Make(FakePlayable::kMixer, std::string(side) + std::to_string(m));
            for (uint32_t c = 0; c < clipInputs; ++c)
            {
                mixer->inputs.push_back(Make(FakePlayable::kClip, mixer->name + ".clip" + std::to_string(c)));
                mixer->weights.push_back(0.0f);
            }
            mixer->inputs.push_back(Make(FakePlayable::kPose, mixer->name + ".pose"));
            mixer->weights.push_back(0.0f);
            transition->inputs.push_back(mixer);
            transition->weights.push_back(0.0f);
        }
        m_TransitionMixers.push_back(transition);
        m_MixerHandles.push_back(AsHandle(transition));
    }
}

FakePlayable* FakeGraph::Make(FakePlayable::Kind kind, std::string name)
{
    FakePlayable& playable = m_Playables.emplace_back();
    playable.kind = kind;
    playable.name = std::move(name);
    return &playable;
}

vorbelt::ClipReference FakeGraph::AddClip(int32_t instanceID, float length)
{
    FakeClip& clip = m_Clips.emplace_back();
    clip.instanceID = instanceID;
    if (length >= 0.0f)
    {
        ClipDescription description;
        description.stopTime = length;
        clip.constant = WriteClip(description);
    }
    clips.push_back(&clip);
    return &clip;
}

int32_t FakeGraph::GetInputCount(const vorbelt::Playable* playable) const
{
    return playable == nullptr ? 0 : static_cast<int32_t>(AsFake(playable)->inputs.size());
}

vorbelt::Playable* FakeGraph::GetInput(const vorbelt::Playable* playable, int32_t index) const
{
    if (index < 0 || index >= GetInputCount(playable))
        return nullptr;
    return AsHandle(AsFake(playable)->inputs[static_cast<size_t>(index)]);
}

void FakeGraph::SetInputWeight(vorbelt::Playable* playable, int32_t index, float weight)
{
    if (weight < 0.0f || index < 0 || index >= GetInputCount(playable))
        return;
    AsFake(playable)->weights[static_cast<size_t>(index)] = weight;
}

float FakeGraph::GetInputWeight(const vorbelt::Playable* playable, int32_t index) const
{
    if (index < 0 || index >= GetInputCount(playable))
        return -1.0f;
    return AsFake(playable)->weights[static_cast<size_t>(index)];
}

void FakeGraph::ConnectInput(vorbelt::Playable* source, vorbelt::Playable* destination, int32_t, int32_t destinationInput)
{
    FakePlayable* target = AsFake(destination);
    if (destinationInput < 0 || destinationInput >= GetInputCount(destination) || target->inputs[static_cast<size_t>(destinationInput)] != nullptr)
    {
        ++refusedConnects;
        return;
    }
    target->inputs[static_cast<size_t>(destinationInput)] = AsFake(source);
    ++connects;
}

void FakeGraph::DisconnectInput(vorbelt::Playable* playable, int32_t index)
{
    if (index < 0 || index >= GetInputCount(playable))
        return;
    AsFake(playable)->inputs[static_cast<size_t>(index)] = nullptr;
    ++disconnects;
}

void FakeGraph::SetResetMarker(vorbelt::Playable* playable)
{
    AsFake(playable)->resetMarker = true;
}

vorbelt::ClipReference FakeGraph::GetClip(const vorbelt::Playable* playable) const
{
    const FakePlayable* fake = AsFake(playable);
    return fake->kind == FakePlayable::kClip ? fake->clip : nullptr;
}

void FakeGraph::SetClip(vorbelt::Playable* playable, vorbelt::ClipReference clip)
{
    if (AsFake(playable)->kind == FakePlayable::kClip)
        AsFake(playable)->clip = clip;
}

uint32_t FakeGraph::GetMessageCode(const vorbelt::Playable* playable) const
{
    return AsFake(playable)->messageCode;
}

void FakeGraph::SetMessageCode(vorbelt::Playable* playable, uint32_t code)
{
    if (AsFake(playable)->kind == FakePlayable::kClip)
        AsFake(playable)->messageCode = code;
}

vorbelt::ClipPlayableState* FakeGraph::GetClipState(vorbelt::Playable* playable)
{
    FakePlayable* fake = AsFake(playable);
    return fake != nullptr && fake->kind == FakePlayable::kClip ? &fake->state : nullptr;
}

const vorbelt::ClipConstant* FakeGraph::GetClipConstant(vorbelt::ClipReference clip) const
{
    const FakeClip* fake = static_cast<const FakeClip*>(clip);
    if (fake == nullptr || fake->constant.bytes.empty())
        return nullptr;
    return &fake->constant.Root<vorbelt::ClipConstant>();
}

int32_t FakeGraph::GetClipInstanceID(vorbelt::ClipReference clip) const
{
    return clip == nullptr ? 0 : static_cast<const FakeClip*>(clip)->instanceID;
}

vorbelt::ClipReference FakeGraph::ResolveInstanceID(const int32_t* instanceID)
{
    if (instanceID == nullptr || *instanceID == 0)
        return nullptr;
    for (const FakeClip& clip : m_Clips)
        if (clip.instanceID == *instanceID)
            return &clip;
    return nullptr;
}

void FakeGraph::SendStateMachineMessage(vorbelt::IStateMachineBehaviourSender&, uint64_t pathWord, uint32_t layerIndex, uint32_t code)
{
    messages.push_back({pathWord, layerIndex, code});
    if (onMessage)
        onMessage();
}
} // namespace vorbelt_test
