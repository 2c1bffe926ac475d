/*
 * Plays a graph through one play record at a time: Play drops the previous record, then creates,
 * configures, binds and starts a new one, in that order. Once a record is handed to Release it no
 * longer belongs to the player, so the pointer is cleared straight after. ProcessBindings is the
 * other half: it receives the bound entries of a phase and runs ProcessFrame over their graphs.
 */
#include "Runtime/Director/DirectorPlayer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(DirectorPlayer)

DirectorPlayer::DirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

DirectorPlayer::~DirectorPlayer() = default;

void DirectorPlayer::CleanupBeforeDestroy()
{
    // Release only queues a started record, which would leave entries naming this player until the
    // next phase run, so the manager is told to forget the player first.
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->ForgetPlayer(*this);
    if (m_PlayRecord != nullptr)
    {
        DirectorPlayRecord::Release(*m_PlayRecord);
        m_PlayRecord = nullptr;
    }
    Behaviour::CleanupBeforeDestroy();
}

void DirectorPlayer::GetPlayerLoopCallback(DirectorPlayerCallbackList& callbacks)
{
    callbacks.push_back({&DirectorPlayer::ProcessBindings, kPlayerPhase});
}

void DirectorPlayer::SourcePlayableChanged(const FrameData&, Playable*, int32_t)
{
}

void DirectorPlayer::ReservedHook(void*)
{
}

int32_t DirectorPlayer::GetTimeMode()
{
    return 1;
}

void DirectorPlayer::SetTime(double time)
{
    // The time lives in the record, so a time set before Play or after Stop is dropped.
    if (m_PlayRecord != nullptr)
        m_PlayRecord->m_FrameData.m_Time = time;
}

double DirectorPlayer::GetTime()
{
    return m_PlayRecord != nullptr ? m_PlayRecord->m_FrameData.m_Time : 0.0;
}

void DirectorPlayer::Play(const PlayableHandle& handle, ScriptingObjectPtr playerData)
{
    Stop();
    m_PlayRecord = DirectorPlayRecord::Create(static_cast<uint32_t>(GetTimeMode()));
    // The phase can be set only before Start, so this has to stay ahead of it.
    SetUpdatePhase();
    // A stale handle's record may still name a destroyed playable.
    Playable* playable = handle.IsValid() ? handle.record->playable : nullptr;
    DirectorPlayRecord::Bind(*m_PlayRecord, playable, this, -1, playerData);
    DirectorPlayRecord::Start(*m_PlayRecord);
}

void DirectorPlayer::Stop()
{
    if (m_PlayRecord == nullptr)
        return;
    DirectorPlayRecord::Release(*m_PlayRecord);
    m_PlayRecord = nullptr;
}

void DirectorPlayer::SetUpdatePhase()
{
    if (m_PlayRecord != nullptr)
        DirectorPlayRecord::SetUpdatePhase(*m_PlayRecord, kPlayerPhase);
}

void DirectorPlayer::ProcessBindings(DirectorBindingList& entries)
{
    for (DirectorBindingEntry& entry : entries)
    {
        PlayableGraphVisitor visitor;
        // The lambda captures nothing; the frame data, player and port arrive as untyped pointers.
        // The port goes through intptr_t both ways, so the -1 bound by Play comes back as -1.
        visitor.callback = [](void* userData, Playable& playable, Playable*, void* player, void* port, void*)
        {
            playable.ProcessFrame(static_cast<int32_t>(reinterpret_cast<intptr_t>(port)), *static_cast<const FrameData*>(userData),
                                  static_cast<DirectorPlayer*>(player), nullptr);
        };
        visitor.followPlayingInputs = false;
        PlayableGraphVisitor::Traverse(visitor, &entry.record->m_FrameData, entry.playable, nullptr, entry.player,
                                       reinterpret_cast<void*>(static_cast<intptr_t>(entry.outputPort)), nullptr, 1.0f);
    }
}
