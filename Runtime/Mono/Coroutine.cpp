/*
 * Steps script enumerators as coroutines and arranges when each is stepped again.
 * TryCreateAndRunCoroutine makes a record, links it into the behaviour's list and runs the first
 * step; Run calls MoveNext, ProcessCurrent fetches the yielded value, and HandleYieldInstruction
 * turns it into a wait whose callback leads back to Run. A reference is taken before a wait is set
 * up and given back by its clean-up, so a step that sets up no wait lets the record end. Stopping
 * cancels delayed calls first, then unlinks the record and clears its behaviour, which keeps later
 * callbacks from stepping it.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/LeakCheck.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreLibraryClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"

namespace
{
// After the scripts' Update and LateUpdate phases, not before the next frame;
// WaitForSeconds adds its seconds on the frame clock.
constexpr int32_t kCoroutineNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;
constexpr int32_t kCoroutineFixedUpdateMode = kRunFixedFrameRate;
constexpr int32_t kCoroutineEndOfFrameMode = kEndOfFrame;
constexpr float kCoroutineEndOfFrameDelay = -1.0f;

// Managed yield objects keep their value or native pointer in the first field,
// right after the object header.
constexpr size_t kCoroutineFirstFieldOffset = 16;

// Values of ownedByManagedObject.
constexpr int32_t kCoroutineNotOwned = 0;
constexpr int32_t kCoroutineOwned = 1;
constexpr int32_t kCoroutineOwnedAndEnded = 2;

const CoroutineWebRequestService s_NoCoroutineWebRequestService;
// Never null: the setter swaps null for the empty service, so callers test the service's entries
// and not this pointer.
const CoroutineWebRequestService* s_CoroutineWebRequestService = &s_NoCoroutineWebRequestService;

// Inserts before the head and then moves the head, so following next leads from the newest record
// to the oldest. With B alone in the list, adding A gives A.next = B, A.previous = B, B.next = A
// and B.previous = A.
void LinkCoroutineFirst(Coroutine*& head, Coroutine& coroutine)
{
    if (head == nullptr)
    {
        coroutine.next = &coroutine;
        coroutine.previous = &coroutine;
    }
    else
    {
        coroutine.next = head;
        coroutine.previous = head->previous;
        // Must come before head->previous is overwritten, which is the way to the last record.
        head->previous->next = &coroutine;
        head->previous = &coroutine;
    }
    head = &coroutine;
}

// The record must be linked in this very list, because its neighbours are followed without a test.
void UnlinkCoroutine(Coroutine*& head, Coroutine& coroutine)
{
    // A record that is its own neighbour is the last one, so the list becomes empty.
    if (coroutine.next == &coroutine)
        head = nullptr;
    else
    {
        coroutine.previous->next = coroutine.next;
        coroutine.next->previous = coroutine.previous;
        if (head == &coroutine)
            head = coroutine.next;
    }
    // IsInList reads next, so clearing it is what marks the record as unlinked.
    coroutine.next = nullptr;
    coroutine.previous = nullptr;
}

// Gives 0 once the behaviour has been cleared, which can happen while the record's own step is
// still running.
InstanceID CoroutineOwnerID(const Coroutine& coroutine)
{
    return coroutine.behaviour != nullptr ? coroutine.behaviour->GetInstanceID() : 0;
}

// Schedules the continuation for which a reference was just taken. A record
// that lost its behaviour meanwhile (stopped, or its behaviour destroyed by the
// script) is not resumed: the reference goes back.
void ScheduleCoroutineContinuation(Coroutine* coroutine, int32_t mode, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (coroutine->behaviour == nullptr || manager == nullptr)
    {
        Coroutine::Release(coroutine);
        return;
    }
    // The stop functions find this call again by the behaviour's identifier and the
    // ContinueCoroutine pointer, so both must match what they pass to the cancellation.
    // ReleaseCleanup gives back the caller's reference.
    manager->CallDelayed(&Coroutine::ContinueCoroutine, coroutine->behaviour->GetInstanceID(), coroutine, &Coroutine::ReleaseCleanup, mode,
                         delay, 0.0f);
}

// A yield class that is null matches nothing, so objects of that kind fall through to the later
// cases.
bool IsCoroutineYieldOf(ScriptingClassPtr klass, ScriptingClassPtr yieldClass)
{
    return yieldClass != nullptr && scripting_class_is_subclass_of(klass, yieldClass);
}

// The first field's bytes; false when the object's class has no such field.
bool ReadCoroutineYieldField(ScriptingObjectPtr object, void* value, size_t size)
{
    // A float needs an instance of at least 16 + 4 = 20 bytes, an 8-byte pointer 16 + 8 = 24. A
    // smaller object leaves value untouched, which is why callers set a default first.
    if (scripting_class_instance_size(scripting_object_get_class(object)) < kCoroutineFirstFieldOffset + size)
        return false;
    std::memcpy(value, reinterpret_cast<const char*>(object) + kCoroutineFirstFieldOffset, size);
    return true;
}

// Null both when the field holds null and when the object is too small to have the field.
void* ReadCoroutineYieldPointer(ScriptingObjectPtr object)
{
    void* pointer = nullptr;
    ReadCoroutineYieldField(object, &pointer, sizeof(pointer));
    return pointer;
}

// The operation's continuation. The operation has already forgotten it, so a
// stop during the step must not give that wait's reference back: the clean-up
// that follows does.
void ContinueCoroutineAfterOperation(Object* object, void* userData)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    if (AsyncOperation* operation = coroutine->awaitedOperation)
    {
        // Cleared before the release, so that a Stop or Release reached from the coming step does
        // not release the operation a second time.
        coroutine->awaitedOperation = nullptr;
        operation->Release();
    }
    Coroutine::ContinueCoroutine(object, coroutine);
}

// Delayed-call matches for stopping.
int32_t CoroutineMethodNameMatches(void* userData, void* name)
{
    const auto* coroutine = static_cast<const Coroutine*>(userData);
    // A coroutine started from an enumerator has no method, so a stop by name passes it over.
    return coroutine->coroutineMethod &&
                   std::strcmp(scripting_method_get_name(coroutine->coroutineMethod), static_cast<const char*>(name)) == 0
               ? 1
               : 0;
}

int32_t CoroutineEnumeratorMatches(void* userData, void* enumerator)
{
    // Compares object identity, so two enumerators made by the same script method are told apart.
    return static_cast<const Coroutine*>(userData)->enumerator == enumerator ? 1 : 0;
}

int32_t CoroutineRecordMatches(void* userData, void* coroutine)
{
    return userData == coroutine ? 1 : 0;
}

// Cancels the behaviour's pending continuations of every matching record, then
// stops the first listed one; the cancellations may already have freed others.
void StopFirstMatchingCoroutine(MonoBehaviour& behaviour, DelayedCallMatch matches, void* matchData)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine, matches, matchData);
    // The head is read after the cancellation, whose clean-up can unlink and free records,
    // including the one that was first.
    Coroutine* first = behaviour.GetFirstCoroutine();
    for (Coroutine* coroutine = first; coroutine != nullptr;)
    {
        if (matches(coroutine, matchData) != 0)
        {
            Coroutine::Stop(coroutine);
            return;
        }
        // The list is circular, so coming back to the first record ends the walk. New records go
        // in front, so the match that is stopped is the most recently started one.
        coroutine = coroutine->next != first ? coroutine->next : nullptr;
    }
}

// A behaviour without a game object counts as inactive.
bool IsCoroutineGameObjectActive(const MonoBehaviour& behaviour)
{
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void LogCoroutineLine(const char* message, InstanceID instanceID, int32_t line)
{
    LogMessage(message, 0, "", line, kLogLog, instanceID);
}

// A new record: one that outlives its first step belongs to its managed
// object's finalizer, which exit may never run.
Coroutine* NewCoroutineRecord()
{
    Coroutine* coroutine = new Coroutine();
    LeakCheck::KeepForProcessLife(coroutine);
    return coroutine;
}
} // namespace

// ---- Stepping ----------------------------------------------------------------

bool Coroutine::Run(Coroutine* coroutine, bool* exceptionRaised)
{
    // Holds the record through MoveNext, in which the script may stop this coroutine and so
    // release its other references.
    coroutine->refCount += 1;
    bool raised = false;
    const bool moved = InvokeMoveNext(coroutine, &raised);
    // Read before the release, since the record may be gone after it. A step resumed by a delayed
    // call normally sees 2 here, the wait's reference and the step's own; 1 means the step held
    // the last one and the release ends the record.
    const int32_t count = coroutine->refCount;
    Release(coroutine);
    if (count == 1)
        return false;
    if (exceptionRaised != nullptr)
        *exceptionRaised = raised;
    // An exception sets up no further wait, so the record ends once the caller gives back its
    // reference. A coroutine waiting for it is then released without being resumed.
    if (raised)
        return true;
    if (moved)
    {
        // A script that stopped this coroutine inside MoveNext has cleared the behaviour, and the
        // yielded value is then ignored.
        if (coroutine->behaviour != nullptr)
            ProcessCurrent(coroutine);
        return true;
    }
    // Ended: the coroutine waiting for this one goes on now, before this record
    // is released.
    if (Coroutine* waiter = coroutine->waiter)
    {
        // Both links are cut before the waiter runs. This block now holds the reference they stood
        // for, and a Stop of the waiter during its step would otherwise give it back a second
        // time.
        waiter->waitingFor = nullptr;
        coroutine->waiter = nullptr;
        bool waiterHeld = true;
        if (waiter->behaviour != nullptr)
        {
            // Set before the waiter runs, so that a waiter yielding this same coroutine again goes
            // straight on instead of waiting for an end that has passed.
            coroutine->done = true;
            waiterHeld = Run(waiter, nullptr);
        }
        // When Run returns false the waiter's last reference is already gone and there is none
        // left to give back. A waiter that lost its behaviour is not stepped and is just released.
        if (waiterHeld)
            Release(waiter);
    }
    return true;
}

bool Coroutine::InvokeMoveNext(Coroutine* coroutine, bool* exceptionRaised)
{
    // The managed helper receives the enumerator and the address of moved, where it leaves its
    // answer. Starting from 0 makes a call that writes nothing count as the end of the enumerator.
    ScriptingInvocation call(GetCommonScriptingClasses().setupCoroutineInvokeMoveNext);
    call.SetInstanceID(CoroutineOwnerID(*coroutine));
    call.AddObject(coroutine->enumerator);
    uint8_t moved = 0;
    call.AddIntPtr(reinterpret_cast<intptr_t>(&moved));
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    *exceptionRaised = exception != nullptr;
    // An exception outweighs whatever was written to moved.
    return moved != 0 && exception == nullptr;
}

// Unlike MoveNext, the getter is called directly on the enumerator, with the method that was
// resolved when the coroutine started.
void Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingInvocation call(coroutine->enumerator, coroutine->currentMethod);
    call.SetInstanceID(CoroutineOwnerID(*coroutine));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr current = call.Invoke(&exception);
    // No reference is taken for a new wait, so a getter that raises ends the coroutine once the
    // references already held are returned.
    if (exception != nullptr)
        return;
    if (current == nullptr)
    {
        // Taken before scheduling, because scheduling gives the reference straight back when the
        // behaviour or the manager is missing.
        coroutine->refCount += 1;
        ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, 0.0f);
        return;
    }
    HandleYieldInstruction(coroutine, current);
}

// Runs inside a step, while the callers still hold the record. A branch that takes a reference
// hands it to a wait; a branch that returns without one adds nothing that would resume the
// coroutine later.
void Coroutine::HandleYieldInstruction(Coroutine* coroutine, ScriptingObjectPtr yielded)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr klass = scripting_object_get_class(yielded);

    if (IsCoroutineYieldOf(klass, common.waitForSeconds))
    {
        coroutine->refCount += 1;
        // Stays 0 if the object is too small to hold a float, which makes the same wait as a
        // yielded null.
        float seconds = 0.0f;
        ReadCoroutineYieldField(yielded, &seconds, sizeof(seconds));
        if (std::isnan(seconds))
        {
            ErrorString("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
            // A NaN due time would break the order of the delayed calls and hold
            // back every call after it; infinity waits as long and sorts last.
            seconds = std::numeric_limits<float>::infinity();
        }
        ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, seconds);
        return;
    }
    if (IsCoroutineYieldOf(klass, common.waitForFixedUpdate))
    {
        coroutine->refCount += 1;
        ScheduleCoroutineContinuation(coroutine, kCoroutineFixedUpdateMode, 0.0f);
        return;
    }
    if (IsCoroutineYieldOf(klass, common.waitForEndOfFrame))
    {
        coroutine->refCount += 1;
        ScheduleCoroutineContinuation(coroutine, kCoroutineEndOfFrameMode, kCoroutineEndOfFrameDelay);
        return;
    }

    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr enumeratorClass = manager != nullptr ? manager->GetCoreLibraryClasses().iEnumerator : nullptr;
    // Tested before the remaining engine classes, so a yielded object that implements IEnumerator
    // is run as a nested coroutine whatever else it derives from.
    if (IsCoroutineYieldOf(klass, enumeratorClass))
    {
        // A nested coroutine: this one goes on when it ends.
        coroutine->refCount += 1;
        // The nested coroutine belongs to the same behaviour and takes its first step inside the
        // call below, so it may already be over when that call returns.
        Coroutine* nested = nullptr;
        if (coroutine->behaviour == nullptr || !coroutine->behaviour->TryCreateAndRunCoroutine(yielded, ScriptingMethodPtr(), &nested))
        {
            // The wait never ends: its reference goes back now.
            Release(coroutine);
            return;
        }
        // A record comes back when the nested coroutine is still waiting. The reference taken
        // above now belongs to the link, and the nested coroutine's end or a stop of this one
        // gives it back.
        if (nested != nullptr)
        {
            nested->waiter = coroutine;
            coroutine->waitingFor = nested;
            return;
        }
        // The nested enumerator was over within its first step and left no record to wait for, so
        // the next frame resumes this one.
        ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, 0.0f);
        return;
    }

    if (IsCoroutineYieldOf(klass, common.coroutine))
    {
        auto* other = static_cast<Coroutine*>(ReadCoroutineYieldPointer(yielded));
        if (other != nullptr)
        {
            // An ended record can still be read because the managed object that was yielded keeps
            // it from being deleted. The next step runs at once, nested in the current one, and
            // Run takes its own reference for it.
            if (other->done)
            {
                if (coroutine->behaviour != nullptr)
                    ContinueCoroutine(coroutine->behaviour, coroutine);
                return;
            }
            // The waiter field has room for one record. A second coroutine takes no reference
            // here, so nothing resumes it and it ends with the references it already has.
            if (other->waiter != nullptr)
            {
                LogCoroutineLine("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for "
                                 "another coroutine!",
                                 CoroutineOwnerID(*coroutine), __LINE__);
                return;
            }
            coroutine->refCount += 1;
            other->waiter = coroutine;
            coroutine->waitingFor = other;
            return;
        }
    }
    else if (IsCoroutineYieldOf(klass, common.www))
    {
        void* request = ReadCoroutineYieldPointer(yielded);
        if (request == nullptr)
            return;
        coroutine->refCount += 1;
        const CoroutineWebRequestService& service = GetCoroutineWebRequestService();
        // Without a service nothing would report the request's end, so the coroutine goes on in
        // the next frame whether the request is done or not. Without a behaviour the scheduling
        // just returns the reference.
        if (service.callWhenDone == nullptr || coroutine->behaviour == nullptr)
        {
            ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, 0.0f);
            return;
        }
        service.callWhenDone(request, &ContinueCoroutine, coroutine->behaviour, coroutine, &ReleaseCleanup);
        return;
    }
    else if (IsCoroutineYieldOf(klass, common.asyncOperation))
    {
        if (auto* operation = static_cast<AsyncOperation*>(ReadCoroutineYieldPointer(yielded)))
        {
            coroutine->refCount += 1;
            // An operation that is already done gets no callback; the next frame resumes the
            // coroutine instead.
            if (operation->IsDone() || coroutine->behaviour == nullptr)
            {
                ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, 0.0f);
                return;
            }
            // The two sides hold each other: the callback carries one reference of the record, and
            // awaitedOperation holds one of the operation, so that Release can still reach it to
            // clear the callback.
            if (!operation->HasCoroutineCallback())
            {
                operation->SetCoroutineCallback(&ContinueCoroutineAfterOperation, coroutine->behaviour, coroutine, &ReleaseCleanup);
                if (coroutine->awaitedOperation != nullptr)
                    coroutine->awaitedOperation->Release();
                coroutine->awaitedOperation = operation;
                operation->AddRef();
                return;
            }
            // The latecomer is not queued behind the first coroutine. It goes on in the next
            // frame, even if the operation is still running.
            ErrorString(
                "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be "
                "yielded once.");
            ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, 0.0f);
            return;
        }
    }

    // Anything else, and a yield object without its native part: next frame.
    coroutine->refCount += 1;
    ScheduleCoroutineContinuation(coroutine, kCoroutineNextFrameMode, 0.0f);
}

// The object must still be the record's behaviour. After a stop or DetachAll that field is null,
// the comparison fails and no step runs. A result of 1 leaves the wait's reference to the
// clean-up, while 0 reports that the last reference went during the step.
int32_t Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == coroutine->behaviour)
        return Run(coroutine, nullptr) ? 1 : 0;
    ErrorString("Coroutine continue failure");
    return 1;
}

// ---- Ending ------------------------------------------------------------------

bool Coroutine::Release(Coroutine* coroutine)
{
    coroutine->refCount -= 1;
    if (coroutine->refCount > 0)
        return true;
    // Set for a stopped or failed coroutine too, so that a script yielding its managed object
    // later goes on at once.
    coroutine->done = true;
    // A normal end has already detached and resumed the waiter in Run. One found here was waiting
    // for a coroutine that did not get that far, so it loses its reference and gets no step.
    if (Coroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        // The waiter must not point at a record that may be gone.
        if (waiter->waitingFor == coroutine)
            waiter->waitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->waitingFor)
    {
        awaited->waiter = nullptr;
        coroutine->waitingFor = nullptr;
    }
    if (coroutine->IsInList() && coroutine->behaviour != nullptr)
        UnlinkCoroutine(coroutine->behaviour->m_Coroutines, *coroutine);
    if (AsyncOperation* operation = coroutine->awaitedOperation)
    {
        coroutine->awaitedOperation = nullptr;
        // The operation may outlive this record, which it holds as user data, so the callback is
        // cleared before the operation is let go.
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (coroutine->enumeratorHandle != kNoScriptingGCHandle)
    {
        scripting_gchandle_free(coroutine->enumeratorHandle);
        coroutine->enumeratorHandle = kNoScriptingGCHandle;
    }
    // With the handle freed the collector may take the enumerator, so the raw pointer must not be
    // used again.
    coroutine->enumerator = nullptr;
    // Handed to the managed object unless its finalizer has let go already.
    std::atomic_ref<int32_t> owned(coroutine->ownedByManagedObject);
    // While the managed object exists, 1 becomes 2 and its finalizer deletes the record. If the
    // finalizer gets in first, the exchange fails, state is reloaded as 0 and the loop ends in the
    // delete below. A weak exchange may also fail without a change, and the loop then tries again.
    int32_t state = owned.load(std::memory_order_acquire);
    while (state != kCoroutineNotOwned)
    {
        // Already 2 when StopCoroutine is called on an ended record: the count goes from 0 to 1
        // and back, and this function runs again with nothing left to free.
        if (state == kCoroutineOwnedAndEnded ||
            owned.compare_exchange_weak(state, kCoroutineOwnedAndEnded, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    }
    delete coroutine;
    return false;
}

void Coroutine::ReleaseCleanup(void* coroutine)
{
    Release(static_cast<Coroutine*>(coroutine));
}

// Delayed calls must have been cancelled by the caller, because their references are not returned
// here. The record may be gone afterwards unless the caller holds a reference.
void Coroutine::Stop(Coroutine* coroutine)
{
    if (coroutine->IsInList() && coroutine->behaviour != nullptr)
        UnlinkCoroutine(coroutine->behaviour->m_Coroutines, *coroutine);
    coroutine->behaviour = nullptr;
    // The awaited coroutine keeps running and just loses its waiter. If A waits for B and A is
    // stopped, B.waiter becomes null and A gives back the one reference the link held.
    if (Coroutine* awaited = coroutine->waitingFor)
    {
        awaited->waiter = nullptr;
        coroutine->waitingFor = nullptr;
        Release(coroutine);
    }
    else if (coroutine->awaitedOperation != nullptr)
        Release(coroutine);
}

void Coroutine::ReleaseFromManagedObject(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // A record that still runs is deleted by its last Release, on the main
    // thread; only one that has ended is deleted here.
    if (std::atomic_ref<int32_t>(coroutine->ownedByManagedObject).exchange(kCoroutineNotOwned, std::memory_order_acq_rel) !=
        kCoroutineOwnedAndEnded)
        return;
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        // Never leave the list pointing at a freed record.
        if (coroutine->behaviour != nullptr)
            UnlinkCoroutine(coroutine->behaviour->m_Coroutines, *coroutine);
    }
    delete coroutine;
}

void Coroutine::DetachAll(MonoBehaviour& behaviour)
{
    // Unlinking moves the head on, so it is read anew on each pass. References stay with the
    // pending waits.
    while (Coroutine* coroutine = behaviour.m_Coroutines)
    {
        UnlinkCoroutine(behaviour.m_Coroutines, *coroutine);
        coroutine->behaviour = nullptr;
    }
}

ScriptingObjectPtr CreateManagedCoroutineObject(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCommonScriptingClasses().coroutine;
    ScriptingObjectPtr object = klass != nullptr ? scripting_object_new(klass) : nullptr;
    // On failure the record is not marked as owned, so the coroutine runs on without a managed
    // object and its last Release deletes it.
    if (object == nullptr || scripting_class_instance_size(klass) < kCoroutineFirstFieldOffset + sizeof(coroutine))
        return nullptr;
    // Marked before the pointer is stored, so that the object does not point at a record that
    // still counts as unowned.
    coroutine->ownedByManagedObject = kCoroutineOwned;
    std::memcpy(reinterpret_cast<char*>(object) + kCoroutineFirstFieldOffset, &coroutine, sizeof(coroutine));
    return object;
}

const CoroutineWebRequestService& GetCoroutineWebRequestService()
{
    return *s_CoroutineWebRequestService;
}

// The address is kept and the service is not copied, so it must stay alive for as long as it is
// installed.
void SetCoroutineWebRequestService(const CoroutineWebRequestService* service)
{
    s_CoroutineWebRequestService = service != nullptr ? service : &s_NoCoroutineWebRequestService;
}

// ---- The behaviour's side ----------------------------------------------------

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(ScriptingObjectPtr enumerator)
{
    if (!IsCoroutineGameObjectActive(*this))
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
                          GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = nullptr;
    // The result is not needed: a failed start and a coroutine that was over in its first step
    // both leave the pointer null, and the script gets null.
    TryCreateAndRunCoroutine(enumerator, ScriptingMethodPtr(), &coroutine);
    return CreateManagedCoroutineObject(coroutine);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    if (!IsCoroutineGameObjectActive(*this))
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()),
                          GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethodByName(name);
    if (!method)
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutineObject(CallMethodHandlingCoroutine(method, argument));
}

bool MonoBehaviour::TryCreateAndRunCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** coroutineOut)
{
    *coroutineOut = nullptr;
    ScriptingMethodPtr moveNext;
    ScriptingMethodPtr current;
    const ScriptingManager* manager = GetScriptingManager();
    if (manager != nullptr && enumerator != nullptr)
    {
        const CoreLibraryClasses& core = manager->GetCoreLibraryClasses();
        // Resolving an interface method the class lacks would raise.
        if (core.iEnumerator != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(enumerator), core.iEnumerator))
        {
            if (core.iEnumeratorMoveNext)
                moveNext = scripting_object_get_virtual_method(enumerator, core.iEnumeratorMoveNext);
            if (core.iEnumeratorGetCurrent)
                current = scripting_object_get_virtual_method(enumerator, core.iEnumeratorGetCurrent);
        }
    }
    // Covers a null enumerator, a missing manager and an object that is no IEnumerator alike,
    // since each leaves the two methods empty.
    if (!moveNext || !current)
    {
        if (method)
            LogCoroutineLine(Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method)).c_str(), GetInstanceID(),
                             __LINE__);
        else
            LogCoroutineLine("Coroutine couldn't be started!", GetInstanceID(), __LINE__);
        return false;
    }

    Coroutine* coroutine = NewCoroutineRecord();
    coroutine->enumerator = enumerator;
    coroutine->enumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->coroutineMethod = method;
    coroutine->moveNextMethod = moveNext;
    coroutine->currentMethod = current;
    coroutine->behaviour = this;
    // The creation reference. If the first step yields null, Run goes to 2 and back to 1, the wait
    // adds one, count reads 2 and the release leaves 1 for the pending call. Without a wait count
    // is 1 and the release ends the record.
    coroutine->refCount = 1;
    LinkCoroutineFirst(m_Coroutines, *coroutine);

    // The step may destroy this behaviour: only the record is used afterwards.
    bool raised = false;
    // The last reference went during the step, so the record must not be read any more. The start
    // still counts as successful, with no record to hand out.
    if (!Coroutine::Run(coroutine, &raised))
        return true;
    const int32_t count = coroutine->refCount;
    Coroutine::Release(coroutine);
    if (count > 1)
    {
        *coroutineOut = coroutine;
        return true;
    }
    // An enumerator that was over in its first step counts as started. One that raised does not,
    // and a coroutine that had yielded it is then released without being resumed.
    return !raised;
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    if (name != nullptr)
        StopFirstMatchingCoroutine(*this, &CoroutineMethodNameMatches, const_cast<char*>(name));
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator != nullptr)
        StopFirstMatchingCoroutine(*this, &CoroutineEnumeratorMatches, enumerator);
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Held across the cancellation, whose clean-up may release the last
    // reference of a record no managed object owns.
    coroutine->refCount += 1;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &CoroutineRecordMatches, coroutine);
    Coroutine::Stop(coroutine);
    Coroutine::Release(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines == nullptr)
        return;
    // Comes before the loop because Stop does not return the references of delayed calls. The
    // clean-up may already unlink and free some records.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayedByTwoCallbacks(GetInstanceID(), &Coroutine::ContinueCoroutine,
                                                 GetCoroutineWebRequestService().completionPoller);
    // Stop unlinks the record at the head, so the head is read again until none is left. A saved
    // next pointer could belong to a record freed meanwhile.
    while (m_Coroutines != nullptr)
        Coroutine::Stop(m_Coroutines);
}
