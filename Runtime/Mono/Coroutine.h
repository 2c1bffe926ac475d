#pragma once

// Coroutines of script behaviours: an enumerator a script hands the engine,
// stepped once now and again whenever what it yielded says so. Every wait goes
// through the delayed-call manager for the behaviour's instance identifier (a
// wait whose behaviour is gone only releases), an asynchronous operation's
// continuation, another coroutine's end, or the web request's completion
// service. Main thread only; the reference count is a plain integer.

#include <cstdint>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

// One running coroutine, linked into its behaviour's list (circular; the
// behaviour holds the most recently started record). References: one while a
// step runs, one per pending continuation (a delayed call, an asynchronous
// operation, a web request, or the waiter link of the coroutine it waits for),
// and the creation reference until the first step is over. The record is
// deleted when the count reaches 0, unless a managed Coroutine object points at
// it: then that object's finalizer deletes it. A record is linked exactly while
// it has a behaviour.
class Coroutine
{
public:
    Coroutine() = default;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    Coroutine* next = nullptr;
    Coroutine* previous = nullptr;
    ScriptingObjectPtr enumerator = nullptr;
    // Keeps the enumerator alive; freed when the coroutine ends.
    ScriptingGCHandle enumeratorHandle = kNoScriptingGCHandle;
    // The script method that made the enumerator; null when the script handed
    // the enumerator over itself.
    ScriptingMethodPtr coroutineMethod;
    ScriptingMethodPtr moveNextMethod;
    ScriptingMethodPtr currentMethod;
    // Null once stopped.
    MonoBehaviour* behaviour = nullptr;
    int32_t refCount = 0;
    // 1 while a managed Coroutine object points at the record; 2 once the
    // record has also ended, so that the object's finalizer deletes it. That
    // finalizer runs on the collector's finalizer thread, so the value is read
    // and changed atomically and whichever side lets go last deletes.
    int32_t ownedByManagedObject = 0;
    bool done = false;
    // The one coroutine waiting for this one's end; that wait holds one of its
    // references.
    Coroutine* waiter = nullptr;
    // The coroutine this one waits for (no reference).
    Coroutine* waitingFor = nullptr;
    // The operation whose continuation is pending for this record; holds one
    // reference of the operation.
    AsyncOperation* awaitedOperation = nullptr;

    bool IsInList() const { return next != nullptr; }

    // One step: MoveNext, then what the yielded value asks for. False when the
    // step released the last reference (the caller must not release it again).
    // The flag tells whether the step raised.
    static bool Run(Coroutine* coroutine, bool* exceptionRaised);
    // True when the enumerator moved on and nothing was raised.
    static bool InvokeMoveNext(Coroutine* coroutine, bool* exceptionRaised);
    static void ProcessCurrent(Coroutine* coroutine);
    static void HandleYieldInstruction(Coroutine* coroutine, ScriptingObjectPtr yielded);
    // The callback of every wait; 1 lets the wait's clean-up run.
    static int32_t ContinueCoroutine(Object* object, void* coroutine);
    // Drops one reference; false when the record was deleted.
    static bool Release(Coroutine* coroutine);
    // The clean-up of every wait.
    static void ReleaseCleanup(void* coroutine);
    // Unlinks, forgets the behaviour and gives back the reference of a wait that
    // no delayed call holds (another coroutine's end, an operation).
    static void Stop(Coroutine* coroutine);
    // The managed object's finalizer; any thread. It deletes a record that has
    // ended and otherwise leaves the deletion to the last Release.
    static void ReleaseFromManagedObject(Coroutine* coroutine);
    // The behaviour is going away: its records are unlinked and forget it, so
    // that their pending waits only release them.
    static void DetachAll(MonoBehaviour& behaviour);
};

// The managed KorvaEngine.Coroutine object of a record, made without running a
// constructor; null for null.
ScriptingObjectPtr CreateManagedCoroutineObject(Coroutine* coroutine);

// The web request's call-when-done service, which the web request module
// installs. Until then both entries are null, no native request exists, and a
// yielded request resumes in the next frame.
struct CoroutineWebRequestService
{
    // Calls callback(object, userData) once the request is done, then
    // cleanup(userData); only the clean-up when the object is gone.
    void (*callWhenDone)(void* request, DelayedCallback callback, Object* object, void* userData, DelayedCallCleanup cleanup) = nullptr;
    // The delayed-call callback of the service's poller, which StopAllCoroutines
    // cancels with the behaviour's continuations.
    DelayedCallback completionPoller = nullptr;
};
const CoroutineWebRequestService& GetCoroutineWebRequestService();
// Null restores the empty service.
void SetCoroutineWebRequestService(const CoroutineWebRequestService* service);
