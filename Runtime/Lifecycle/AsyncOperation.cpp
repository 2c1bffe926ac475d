/*
 * Holds the one continuation a coroutine can attach to an operation and ends it in one of two
 * ways: callback then clean-up, or clean-up alone. The object is kept by instance ID, not by
 * pointer, so one destroyed during the wait is never touched.
 */
#include "Runtime/Lifecycle/AsyncOperation.h"

#include "Runtime/Objects/Object.h"

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineObject = object != nullptr ? object->GetInstanceID() : 0;
    m_CoroutineUserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Cleared first: the continuation may start another wait on this operation.
    const CoroutineCallback callback = m_CoroutineCallback;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* const userData = m_CoroutineUserData;
    const int32_t objectID = m_CoroutineObject;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineObject = 0;

    if (Object* object = DereferenceInstanceID(objectID))
        callback(object, userData);
    // Runs even when the object is gone and the callback was skipped, because userData still has
    // to be cleaned up.
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Copied out and cleared before the call, so a clean-up that attaches a new continuation does
    // not lose it afterwards.
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* const userData = m_CoroutineUserData;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineObject = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}
