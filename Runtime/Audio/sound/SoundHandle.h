#pragma once

#include <cstdint>

#include "Runtime/Utilities/ThreadSharedObject.h"

class SoundChannelInstance;
class SoundChannel;

// The shared record behind a weak handle: the target is cleared when the
// target goes, so every handle then reads null. The target holds one
// reference itself; the count changes atomically.
template <class T> class SoundWeakData : public WeakPtrSharedData
{
public:
    explicit SoundWeakData(T* target) : WeakPtrSharedData(MemLabel::Audio), m_Target(target) {}
    T* GetTarget() const { return m_Target; }
    void ClearTarget() { m_Target = nullptr; }

private:
    T* m_Target;
};

// A counted weak reference to a sound instance (SoundManager.h); empty, or
// null once the instance was disposed. Main thread.
class SoundHandle
{
public:
    class Instance;
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateOpeningContainer = 1,
        kLoadStateOpeningSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release();
    // The instance, or null.
    Instance* operator->() const { return GetInstance(); }
    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    bool IsValid() const { return GetInstance() != nullptr; }
    bool IsNull() const { return m_Data == nullptr; }
    // 0 for an empty handle or a destroyed instance.
    LoadState GetLoadState() const;
    // Empty when the handle is empty or its instance failed.
    SoundChannel CreateChannel(bool paused = true);

private:
    friend class Instance;
    // Runs the instance's check when this handle was one of its last.
    void Drop();

    SoundWeakData<Instance>* m_Data = nullptr;
};
using SoundHandleAPI = SoundHandle::Instance;

// A counted weak reference to a channel instance (SoundChannel.h): alive while
// the instance lives. Dereferencing off the main thread stops the program.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundWeakData<SoundChannelInstance>* data);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    SoundChannelInstance* operator->() const;
    SoundChannelInstance* GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    bool IsValid() const { return GetInstance() != nullptr; }
    void Release();

private:
    SoundWeakData<SoundChannelInstance>* m_Data = nullptr;
};
