/*
 * Keeps a timeline of animator frames, each with its time and its own snapshots of the avatar
 * state and the controller memory. Recording serializes both into blocks from the member allocator
 * and stores them in an array that grows, or in a ring that drops its oldest frame when full.
 * Lookup walks from the oldest frame to the latest and hands out pointers into the chosen one.
 * Those blocks stay owned here: they are gone once the frame is overwritten or the recording
 * cleared.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Vorbelt/ControllerMemoryWrite.h"

namespace
{
// Returns a 16-byte aligned copy that the caller must free through the same allocator, or null for
// an empty blob or a failed allocation.
void* CopyBlob(const dynamic_array<uint8_t>& blob, vorbelt::memory::Allocator& allocator)
{
    if (blob.empty())
        return nullptr;
    void* block = allocator.Allocate(blob.size(), 16);
    if (block != nullptr)
        std::memcpy(block, blob.data(), blob.size());
    return block;
}
} // namespace

// The written bytes are used as the object itself after a plain copy, so the stored form must not
// depend on its address. A snapshot is a single block, which one Deallocate frees.
vorbelt::AvatarState* SnapshotAvatarState(const vorbelt::AvatarState& state, vorbelt::memory::Allocator& allocator)
{
    dynamic_array<uint8_t> blob(MemLabel::DynamicArray);
    if (!vorbelt::WriteAvatarState(state, blob, 0, vorbelt::StoredFormOptions{}))
        return nullptr;
    return static_cast<vorbelt::AvatarState*>(CopyBlob(blob, allocator));
}

vorbelt::ControllerMemory* SnapshotControllerMemory(const vorbelt::ControllerMemory& memory, vorbelt::memory::Allocator& allocator)
{
    dynamic_array<uint8_t> blob(MemLabel::DynamicArray);
    if (!vorbelt::WriteControllerMemory(memory, blob, 0, vorbelt::StoredFormOptions{}))
        return nullptr;
    return static_cast<vorbelt::ControllerMemory*>(CopyBlob(blob, allocator));
}

AvatarPlayback::AvatarPlayback(MemoryLabel label) : m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

// Drops the whole recording first. A capacity of 1 or more makes a ring, 0 an array that grows,
// and -1 makes RecordFrame refuse.
void AvatarPlayback::SetFrameCapacity(int32_t capacity)
{
    Clear();
    m_FrameCapacity = capacity;
    if (capacity >= 1)
        m_Frames.resize(static_cast<size_t>(capacity));
}

// With capacity 3, index 2 is followed by 0. The empty value -1 leads to 0 in both modes.
int32_t AvatarPlayback::Advance(int32_t index) const
{
    const int32_t next = index + 1;
    return m_FrameCapacity >= 1 ? next % m_FrameCapacity : next;
}

void AvatarPlayback::FreeFrame(RecordedFrame& frame)
{
    m_Allocator.Deallocate(frame.avatarMemory);
    m_Allocator.Deallocate(frame.controllerMemory);
    frame.avatarMemory = nullptr;
    frame.controllerMemory = nullptr;
}

void AvatarPlayback::RecordFrame(const vorbelt::AvatarState& avatarMemory, const vorbelt::ControllerMemory* controllerMemory,
                                 float deltaTime)
{
    if (m_FrameCapacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    RecordedFrame frame;
    // The time builds on the current frame, so it must be read before the index advances. The
    // first frame starts at 0 whatever its deltaTime.
    frame.time = m_FirstFrameIndex != -1 ? m_Frames[static_cast<size_t>(m_CurrentFrameIndex)].time + deltaTime : 0.0f;
    frame.avatarMemory = SnapshotAvatarState(avatarMemory, m_Allocator);
    frame.controllerMemory = controllerMemory != nullptr ? SnapshotControllerMemory(*controllerMemory, m_Allocator) : nullptr;

    m_CurrentFrameIndex = Advance(m_CurrentFrameIndex);
    // In a full ring of 3 the fourth frame lands on index 0, where the oldest one lies, so the
    // first index moves on to 1. The very first frame takes it from -1 to 0.
    if (m_FirstFrameIndex == m_CurrentFrameIndex || m_FirstFrameIndex == -1)
        m_FirstFrameIndex = Advance(m_FirstFrameIndex);
    m_LastFrameIndex = m_CurrentFrameIndex;
    if (m_FrameCapacity <= 0)
    {
        m_Frames.push_back(frame);
        return;
    }
    // A cleared ring gets its empty frames back.
    if (m_Frames.size() < static_cast<size_t>(m_FrameCapacity))
        m_Frames.resize(static_cast<size_t>(m_FrameCapacity));
    RecordedFrame& slot = m_Frames[static_cast<size_t>(m_CurrentFrameIndex)];
    // The slot's old blocks are freed before the assignment, which copies just the pointers and so
    // hands the new blocks to the slot.
    FreeFrame(slot);
    slot = frame;
}

// Chooses the last frame whose time is not past the one asked for: frames at 0.0, 0.1 and 0.2 give
// 0.1 for 0.15. A time before the first frame gives the first.
float AvatarPlayback::FindFrame(float time, vorbelt::AvatarState*& avatarMemory, vorbelt::ControllerMemory*& controllerMemory)
{
    if (m_FirstFrameIndex == -1)
        return 0.0f;
    int32_t chosen = m_FirstFrameIndex;
    for (int32_t index = m_FirstFrameIndex;;)
    {
        if (m_Frames[static_cast<size_t>(index)].time > time)
            break;
        chosen = index;
        if (index == m_LastFrameIndex)
            break;
        index = Advance(index);
    }
    // The lookup also moves the current index, which GetCurrentFrameTime reads and the next
    // RecordFrame continues from.
    m_CurrentFrameIndex = chosen;
    RecordedFrame& frame = m_Frames[static_cast<size_t>(chosen)];
    avatarMemory = frame.avatarMemory;
    controllerMemory = frame.controllerMemory;
    // The flag is set in the recorded memory itself, so whoever restores from it receives it too.
    if (controllerMemory != nullptr)
        for (uint32_t s = 0; s < controllerMemory->m_StateMachineCount; ++s)
            controllerMemory->m_StateMachineMemory[s]->m_ResetPlayableGraph = true;
    return frame.time;
}

float AvatarPlayback::GetCurrentFrameTime() const
{
    return m_CurrentFrameIndex == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_CurrentFrameIndex)].time;
}

float AvatarPlayback::GetLastFrameTime() const
{
    // The current and last indices leave -1 together on the first recorded frame, so testing
    // either one covers both.
    return m_CurrentFrameIndex == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_LastFrameIndex)].time;
}

// The capacity is kept, and the next recorded frame starts again at index 0 and time 0.
void AvatarPlayback::Clear()
{
    for (RecordedFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_FirstFrameIndex = m_LastFrameIndex = m_CurrentFrameIndex = -1;
}
