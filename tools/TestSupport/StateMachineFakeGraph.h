#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "tools/TestSupport/ControllerWriter.h"
#include "tools/TestSupport/VorbeltWriter.h"

// A recording stand-in for the controller playable's graph: per motion set a
// transition mixer of three state mixers, each with clip playables and a last
// default-pose input, plus a message sender.
namespace vorbelt_test
{
struct FakeClip
{
    int32_t instanceID = 0;
    VorbeltBlob constant; // empty: the clip has no built constant
};

struct FakePlayable
{
    enum Kind
    {
        kMixer,
        kClip,
        kPose,
    };
    Kind kind = kMixer;
    std::string name;
    std::vector<FakePlayable*> inputs;
    std::vector<float> weights;
    vorbelt::ClipReference clip = nullptr;
    uint32_t messageCode = vorbelt::kNoMessageCode;
    vorbelt::ClipPlayableState state{};
    bool resetMarker = false;
};

struct SentMessage
{
    uint64_t pathWord;
    uint32_t layer;
    uint32_t code;
};

class FakeSender final : public vorbelt::IStateMachineBehaviourSender
{
public:
    bool valid = true;
    bool hasBehaviours = true;
    bool IsValid() const override { return valid; }
    bool HasBehaviourInstances() const override { return hasBehaviours; }
    const void* GetBehaviourInstances() const override { return nullptr; }
    int32_t ControllerQuery(int32_t, void*) override { return 0; }
};

class FakeGraph final : public vorbelt::StateMachinePlayables
{
public:
    // clipInputs clip playables per state mixer.
    FakeGraph(uint32_t motionSets, uint32_t clipInputs);
    FakeGraph(const FakeGraph&) = delete;
    FakeGraph& operator=(const FakeGraph&) = delete;

    // One per motion set, for the output's mixers.
    vorbelt::Playable** TransitionMixers() { return m_MixerHandles.data(); }
    FakePlayable& TransitionMixer(uint32_t m) { return *m_TransitionMixers[m]; }
    // The state mixer now on a transition mixer input.
    FakePlayable* StateMixer(uint32_t m, uint32_t input) { return TransitionMixer(m).inputs[input]; }

    // A clip whose constant runs from 0 to the length (no constant when negative).
    vorbelt::ClipReference AddClip(int32_t instanceID, float length);
    std::vector<vorbelt::ClipReference> clips;

    std::vector<SentMessage> messages;
    // Runs after each message is recorded (a behaviour's callback).
    std::function<void()> onMessage;
    uint32_t connects = 0, disconnects = 0, refusedConnects = 0;

    int32_t GetInputCount(const vorbelt::Playable* playable) const override;
    vorbelt::Playable* GetInput(const vorbelt::Playable* playable, int32_t index) const override;
    void SetInputWeight(vorbelt::Playable* playable, int32_t index, float weight) override;
    float GetInputWeight(const vorbelt::Playable* playable, int32_t index) const override;
    void ConnectInput(vorbelt::Playable* source, vorbelt::Playable* destination, int32_t sourceOutput, int32_t destinationInput) override;
    void DisconnectInput(vorbelt::Playable* playable, int32_t index) override;
    void SetResetMarker(vorbelt::Playable* playable) override;
    vorbelt::ClipReference GetClip(const vorbelt::Playable* playable) const override;
    void SetClip(vorbelt::Playable* playable, vorbelt::ClipReference clip) override;
    uint32_t GetMessageCode(const vorbelt::Playable* playable) const override;
    void SetMessageCode(vorbelt::Playable* playable, uint32_t code) override;
    vorbelt::ClipPlayableState* GetClipState(vorbelt::Playable* playable) override;
    const vorbelt::ClipConstant* GetClipConstant(vorbelt::ClipReference clip) const override;
    int32_t GetClipInstanceID(vorbelt::ClipReference clip) const override;
    vorbelt::ClipReference ResolveInstanceID(const int32_t* instanceID) override;
    void SendStateMachineMessage(vorbelt::IStateMachineBehaviourSender& sender, uint64_t pathWord, uint32_t layerIndex,
                                 uint32_t code) override;

private:
    FakePlayable* Make(FakePlayable::Kind kind, std::string name);
    std::deque<FakePlayable> m_Playables;
    std::deque<FakeClip> m_Clips;
    std::vector<FakePlayable*> m_TransitionMixers;
    std::vector<vorbelt::Playable*> m_MixerHandles;
};

inline FakePlayable* AsFake(vorbelt::Playable* playable)
{
    return reinterpret_cast<FakePlayable*>(playable);
}
inline const FakePlayable* AsFake(const vorbelt::Playable* playable)
{
    return reinterpret_cast<const FakePlayable*>(playable);
}
} // namespace vorbelt_test

namespace vorbelt_test
{
// A controller played as the controller playable will play it: its memory,
// workspace and input, one fake graph per state machine, clips of one length
// and a sender. Each step clears the trigger reset mask, evaluates the state
// machines in order and resets the bools whose mask byte was set.
class ControllerRig
{
public:
    ControllerRig(const ControllerDescription& description, uint32_t clipCount, float clipLength);
    ~ControllerRig();
    ControllerRig(const ControllerRig&) = delete;
    ControllerRig& operator=(const ControllerRig&) = delete;

    // The blob lives in a block of exactly its size, so the sanitizer sees any
    // read past it.
    const vorbelt::ControllerConstant& Constant() const { return *static_cast<const vorbelt::ControllerConstant*>(m_Exact); }
    const vorbelt::StateMachineConstant& StateMachine(uint32_t index) const { return *Constant().m_StateMachineArray[index]; }
    vorbelt::StateMachineMemory& Memory(uint32_t index) { return *m_Memory->m_StateMachineMemory[index]; }
    vorbelt::StateMachineOutput& Output(uint32_t index) { return *m_Workspace->m_StateMachineOutput[index]; }
    FakeGraph& Graph(uint32_t index) { return *m_Graphs[index]; }
    vorbelt::GotoStateRequest& Request(uint32_t layer) { return m_Input->m_GotoStateRequests[layer]; }
    vorbelt::ControllerMemory& ControllerMemoryRecord() { return *m_Memory; }
    vorbelt::memory::Allocator& Allocator() { return m_Allocator; }

    // Sets a parameter by name; unknown names are ignored.
    void Set(const std::string& name, float value);
    float Get(const std::string& name) const;
    void Step(float deltaTime);
    // The trigger reset mask as the last step left it, before the reset.
    const std::vector<uint8_t>& ConsumedTriggers() const { return m_Consumed; }
    // Whether the last step stopped at an invalidated graph.
    bool stoppedInvalid = false;

    FakeSender sender;
    bool useSender = true;
    std::vector<int32_t> clipOverrides;

private:
    VorbeltBlob m_Blob;
    void* m_Exact = nullptr;
    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
    vorbelt::ControllerMemory* m_Memory = nullptr;
    vorbelt::ControllerWorkspace* m_Workspace = nullptr;
    vorbelt::ControllerInput* m_Input = nullptr;
    std::vector<std::unique_ptr<FakeGraph>> m_Graphs;
    std::vector<int32_t> m_OwnerLayer;
    std::vector<std::vector<float>> m_TimingWeights;
    std::vector<uint8_t> m_Consumed;
};
} // namespace vorbelt_test
