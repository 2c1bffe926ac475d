#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Vorbelt/Memory.h"

namespace vorbelt
{
struct AvatarState;
struct ControllerMemory;
} // namespace vorbelt

// An Animator's recorder: per frame one snapshot of the avatar memory and of
// the controller memory (each one blob block, readable in place) with the
// time since the first frame. A capacity of 1 or more makes a ring of that
// many frames; 0 or less appends without bound; -1 means not prepared. Main
// thread, while no job reads the Animator.
class AvatarPlayback
{
public:
    struct RecordedFrame
    {
        vorbelt::AvatarState* avatarMemory = nullptr;
        vorbelt::ControllerMemory* controllerMemory = nullptr;
        float time = 0.0f;
    };

    explicit AvatarPlayback(MemoryLabel label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Warns "Could not record Animator. Frame allocation has failed." while
    // the capacity is -1.
    void RecordFrame(const vorbelt::AvatarState& avatarMemory, const vorbelt::ControllerMemory* controllerMemory, float deltaTime);
    // The last frame not later than the time (the first before it, the last
    // after it), made current; its controller snapshot's state machines
    // rebuild their graph state. 0 and nothing written without frames.
    float FindFrame(float time, vorbelt::AvatarState*& avatarMemory, vorbelt::ControllerMemory*& controllerMemory);
    // -1 while nothing is recorded.
    float GetCurrentFrameTime() const;
    float GetLastFrameTime() const;
    void Clear();

    // Prepares recording: the capacity, and for a ring its empty frames.
    void SetFrameCapacity(int32_t capacity);
    int32_t GetFrameCapacity() const { return m_FrameCapacity; }
    int32_t GetFirstFrameIndex() const { return m_FirstFrameIndex; }
    int32_t GetLastFrameIndex() const { return m_LastFrameIndex; }
    int32_t GetCurrentFrameIndex() const { return m_CurrentFrameIndex; }
    const std::vector<RecordedFrame>& GetFrames() const { return m_Frames; }

private:
    int32_t Advance(int32_t index) const;
    void FreeFrame(RecordedFrame& frame);

    std::vector<RecordedFrame> m_Frames;
    int32_t m_FrameCapacity = -1;
    int32_t m_FirstFrameIndex = -1;
    int32_t m_LastFrameIndex = -1;
    int32_t m_CurrentFrameIndex = -1;
    vorbelt::memory::VorbeltAllocator m_Allocator;
};

// A snapshot of a memory as one block of exactly its blob's length, aligned
// to 16, from the allocator; null when writing or allocating failed.
vorbelt::AvatarState* SnapshotAvatarState(const vorbelt::AvatarState& state, vorbelt::memory::Allocator& allocator);
vorbelt::ControllerMemory* SnapshotControllerMemory(const vorbelt::ControllerMemory& memory, vorbelt::memory::Allocator& allocator);
