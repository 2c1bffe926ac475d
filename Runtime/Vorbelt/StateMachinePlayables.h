#pragma once

#include <cstdint>

namespace vorbelt
{
struct ClipConstant;
struct StateMachineMemory;

// The controller playable's second base: how the state machine reaches the
// behaviours of its layers. Slot order is fixed.
class IStateMachineBehaviourSender
{
public:
    // False once a behaviour callback destroyed or rebuilt the graph.
    virtual bool IsValid() const = 0;
    // Whether any behaviour wants state machine messages.
    virtual bool HasBehaviourInstances() const = 0;
    virtual const void* GetBehaviourInstances() const = 0;
    virtual int32_t ControllerQuery(int32_t query, void* data) = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// A playable of the animation graph, opaque to the runtime.
struct Playable;
// A clip object (the engine's clip), opaque to the runtime.
using ClipReference = const void*;

constexpr uint32_t kNoMessageCode = 128;

// What the state machine writes into a clip playable for its evaluation.
struct ClipPlayableState
{
    float m_TimeScale;
    float m_CycleOffset;
    bool m_Mirror;
    uint32_t m_StateIDs[4];
    uint8_t m_StateFlag1;
    uint8_t m_StateFlag2;
    uint8_t m_StateFlag3;
    float m_ClipTime; // seconds
    float m_PreviousClipTime;
    const StateMachineMemory* m_Memory;
    uint32_t m_FirstEvaluation;
    float m_NormalizedTime;
    float m_StateDuration;
    float m_StateSpeed; // signed
    float m_SpeedModifier;
};

// The playable operations the state machine drives, implemented by the
// controller playable over the animation graph. Per motion set the graph holds
// a transition mixer of three state mixers (current, next, frozen interrupted
// pose); a state mixer has one clip playable per blend tree leaf, in leaf
// order, and a last input that plays the default pose.
class StateMachinePlayables
{
public:
    virtual int32_t GetInputCount(const Playable* playable) const = 0;
    // Null for an index not below the input count or an empty input.
    virtual Playable* GetInput(const Playable* playable, int32_t index) const = 0;
    // Ignored for a negative weight or an index not below the input count.
    virtual void SetInputWeight(Playable* playable, int32_t index, float weight) = 0;
    // -1 for an index not below the input count.
    virtual float GetInputWeight(const Playable* playable, int32_t index) const = 0;
    virtual void ConnectInput(Playable* source, Playable* destination, int32_t sourceOutput, int32_t destinationInput) = 0;
    virtual void DisconnectInput(Playable* playable, int32_t index) = 0;
    virtual void SetResetMarker(Playable* playable) = 0;

    // Clip playables: other playables answer no clip, no state, and ignore
    // the code.
    virtual ClipReference GetClip(const Playable* playable) const = 0;
    virtual void SetClip(Playable* playable, ClipReference clip) = 0;
    virtual uint32_t GetMessageCode(const Playable* playable) const = 0;
    virtual void SetMessageCode(Playable* playable, uint32_t code) = 0;
    virtual ClipPlayableState* GetClipState(Playable* playable) = 0;

    // Null when the clip has no built constant.
    virtual const ClipConstant* GetClipConstant(ClipReference clip) const = 0;
    virtual int32_t GetClipInstanceID(ClipReference clip) const = 0;
    // Null for 0 or an identifier that names nothing.
    virtual ClipReference ResolveInstanceID(const int32_t* instanceID) = 0;
    // The path word holds the junction's path identifier with its entry byte
    // above it; code 32 is entry, 64 exit.
    virtual void SendStateMachineMessage(IStateMachineBehaviourSender& sender, uint64_t pathWord, uint32_t layerIndex, uint32_t code) = 0;

protected:
    ~StateMachinePlayables() = default;
};
} // namespace vorbelt
