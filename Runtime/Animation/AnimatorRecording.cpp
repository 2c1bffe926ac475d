// The Animator's recorder steps: a frame recorded after the write-back, a
// recorded frame restored before the controller update.
#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Controller.h"

// Returns a copy, or a default state when the Animator has none, so the recorder can take a
// reference in both cases.
vorbelt::AvatarState Animator::CurrentAvatarMemory() const
{
    return m_AvatarState != nullptr ? *m_AvatarState : vorbelt::AvatarState{};
}

void Animator::RecordAnimatorFrame(float deltaTime)
{
    // A negative speed records nothing, since frame times must not run backwards. Speed 0 passes
    // and adds a frame with an advance of 0.
    if (GetRuntimeAnimatorController() == nullptr || m_ControllerPlayable == nullptr || m_RecorderMode != kRecorderRecord || m_Speed < 0.0f)
        return;
    const vorbelt::AvatarState avatarMemory = CurrentAvatarMemory();
    // Frame times are in scaled time: a deltaTime of 0.02 at speed 0.5 moves the recording on by
    // 0.01.
    m_AvatarPlayback.RecordFrame(avatarMemory, m_ControllerPlayable->GetControllerMemory(), deltaTime * m_Speed);
}

void Animator::PackAnimatorMemory()
{
    if (GetRuntimeAnimatorController() == nullptr || m_ControllerPlayable == nullptr)
        return;
    // The avatar state is one record already: packing it is marking it so.
    if (m_AvatarState != nullptr && m_AvatarMemoryPackedSize == 0)
        m_AvatarMemoryPackedSize = sizeof(vorbelt::AvatarState);
    m_ControllerPlayable->PackMemory();
}

// Restores the frame chosen for the time and returns that frame's own time, which may differ from
// the time asked for.
float Animator::PlaybackAnimatorFrame(float time)
{
    vorbelt::AvatarState* avatarMemory = nullptr;
    vorbelt::ControllerMemory* controllerMemory = nullptr;
    const float frameTime = m_AvatarPlayback.FindFrame(time, avatarMemory, controllerMemory);
    // FindFrame leaves both pointers untouched when nothing is recorded, so the null set above
    // marks an empty recording.
    if (avatarMemory == nullptr)
    {
        m_PlaybackTime = 0.0f;
        m_PendingPlaybackDelta = 0.0f;
        return frameTime;
    }
    PackAnimatorMemory();
    m_PlaybackTime = time;
    if (m_AvatarState != nullptr)
        *m_AvatarState = *avatarMemory;
    // What the frame does not cover is kept: with frames at 0.0 and 0.5, time 0.7 restores the
    // second and leaves 0.2. The value is negative when the time lies before the first frame.
    m_PendingPlaybackDelta = time - frameTime;
    if (m_ControllerPlayable != nullptr && controllerMemory != nullptr)
    {
        // The playback flag is set after the restore, on the memory the playable then holds, so
        // that the restored contents cannot overwrite it.
        m_ControllerPlayable->RestoreMemory(*controllerMemory);
        // The recording drives the controller: the prepare step leaves it.
        if (vorbelt::ControllerMemory* restored = m_ControllerPlayable->GetControllerMemory())
            restored->m_InPlayback = m_RecorderMode == kRecorderPlayback;
    }
    return frameTime;
}
