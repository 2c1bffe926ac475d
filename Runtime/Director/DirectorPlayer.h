#pragma once

#include <cstdint>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Services/Animation.h"

// The component base that plays a playable graph: it binds the graph's root
// through a play record and is called back by the director manager in the
// phases it chooses. Abstract; a derived player chooses its update phase, time
// mode and callbacks. Main thread.
class DirectorPlayer : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(DirectorPlayer, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kDirectorPlayer;
    static const char* GetTypeString() { return "DirectorPlayer"; }
    // The phase a plain player prepares and processes in.
    static constexpr int32_t kPlayerPhase = 2;

    DirectorPlayer(MemoryLabel label, ObjectCreationMode mode);
    ~DirectorPlayer() override;

    static void InitializeClass() {}
    static void CleanupClass() {}
    static void PostInitializeClass() {}

    // Leaves the manager and releases the record.
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override { Behaviour::AwakeAfterLoad(mode); }

    // Appends {ProcessBindings, phase 2}.
    virtual void GetPlayerLoopCallback(DirectorPlayerCallbackList& callbacks);
    virtual void SourcePlayableChanged(const FrameData& frameData, Playable* playable, int32_t outputPort);
    // Nothing calls it.
    virtual void ReservedHook(void* argument);
    virtual int32_t GetTimeMode();
    virtual void SetTime(double time);
    virtual double GetTime();
    // Stops, then binds the handle's playable in a new record and starts it.
    // A stale handle binds nothing.
    virtual void Play(const PlayableHandle& handle, ScriptingObjectPtr playerData);
    virtual void Stop();
    // Phase 2 on a record that has not started.
    virtual void SetUpdatePhase();

    // Processes every entry's graph: the callback of phase 2.
    static void ProcessBindings(DirectorBindingList& entries);

    DirectorPlayRecord* GetPlayRecord() const { return m_PlayRecord; }

    // Stored form: the Behaviour part, then alignment to 4. Derived players run
    // the same body first in theirs.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // A no-op in the converting read and the remap.
        transfer.Align();
    }

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

    DirectorPlayRecord* m_PlayRecord = nullptr;
};
