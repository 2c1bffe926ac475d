#pragma once

#include <cstdint>

#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

// The two managed float arrays that script PCM readers and script filters
// fill on the kit's threads, so that a steady stream of callbacks allocates
// nothing. Each is pinned by a GC handle and guarded by its own mutex, which
// the caller holds while it uses the array. Lock order: the filter mutex,
// then the PCM mutex (Allocate takes both). Made by the audio manager on
// first use; renewed when the loaded world is destroyed.
class ScriptSampleBuffers
{
public:
    static constexpr int32_t kPCMArrayLength = 4096;

    ScriptSampleBuffers();
    ~ScriptSampleBuffers();
    ScriptSampleBuffers(const ScriptSampleBuffers&) = delete;
    ScriptSampleBuffers& operator=(const ScriptSampleBuffers&) = delete;

    // New arrays for both; the handles of the replaced ones are released.
    // Nothing when audio is disabled.
    void Allocate();

    // The shared array when n is its length; otherwise a new array of n
    // floats holding the shared one's leading values (an empty array when
    // there is no shared one).
    ScriptingArrayPtr GetPCMReadArray(int32_t n);
    ScriptingArrayPtr GetFilterArray(int32_t n);

    Mutex& GetFilterMutex() { return m_FilterMutex; }
    Mutex& GetPCMMutex() { return m_PCMMutex; }
    ScriptingGCHandle GetPCMArrayHandle() const { return m_PCMArrayHandle; }
    ScriptingGCHandle GetFilterArrayHandle() const { return m_FilterArrayHandle; }
    int32_t GetFilterArrayLength() const { return m_FilterArrayLength; }

private:
    void ReleaseArrays();

    ScriptingArrayPtr m_PCMArray = nullptr;
    ScriptingGCHandle m_PCMArrayHandle = 0;
    int32_t m_PCMArrayLength = 0;
    ScriptingArrayPtr m_FilterArray = nullptr;
    ScriptingGCHandle m_FilterArrayHandle = 0;
    int32_t m_FilterArrayLength = 0;
    Mutex m_FilterMutex;
    Mutex m_PCMMutex;
};
