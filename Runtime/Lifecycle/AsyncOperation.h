#pragma once

#include <cstdint>

#include "Runtime/Utilities/ThreadSharedObject.h"

class Object;

// The base of every operation that completes over several frames (loading,
// unloading). Holders on any thread share it through the reference count and
// release it with Release; the continuation that a waiting coroutine attaches
// is set, invoked and cleared on the main thread only.
class AsyncOperation : public ThreadSharedObject
{
public:
    using CoroutineCallback = void (*)(Object* object, void* userData);
    using CoroutineCleanup = void (*)(void* userData);

    AsyncOperation() = default;
    ~AsyncOperation() override = default;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Drops one reference; the last one destroys the operation.
    virtual void Release() { ThreadSharedObject::Release(); }

    // Stores the continuation of the object (null for none) and its clean-up.
    void SetCoroutineCallback(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup);
    // Completion: the continuation runs when its object still exists (loaded if
    // it is persistent), then the clean-up; the continuation is cleared.
    void InvokeCoroutine();
    // Abandonment: only the clean-up runs; the continuation is cleared.
    void CleanupCoroutine();
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }

private:
    CoroutineCallback m_CoroutineCallback = nullptr;
    CoroutineCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int32_t m_CoroutineObject = 0;
};
