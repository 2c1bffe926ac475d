/*
 * Connects web requests to the engine's lifecycle and carries received bytes from a ring to
 * managed methods. RegisterWebRequestModule installs the module callbacks and the two service
 * tables. Initialisation then hooks job queue creation to the graphics callback and puts
 * ProcessWebRequestCompletions into the player loop. Each run of that step walks the shared
 * pending list under its mutex and drops the handlers whose DeliverOnMainThread returns true.
 * Waits for a finished request take another path, straight to ScheduleWWWWait.
 */
#include "Runtime/WebRequest/WebRequestModule.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Mono/CoreLibraryClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/WebRequest.h"
#include "Runtime/WebRequest/WWW.h"

namespace
{
// The mutex covers pendingDeliveries; initialised and jobQueue are accessed without taking it.
struct WebRequestModuleState
{
    bool initialised = false;
    std::mutex mutex;
    std::list<ScriptDownloadHandler*> pendingDeliveries;
    JobQueue* jobQueue = nullptr;
};

WebRequestModuleState& ModuleState()
{
    static WebRequestModuleState s_State;
    return s_State;
}

void EmptyWebRequestHook()
{
}

// A page caller's callback and clean-up, carried through the wait.
struct PageWait
{
    WebRequestServices::WebRequestDoneCallback callback;
    WebRequestServices::WebRequestCleanup cleanup;
    void* userData;
};

// Unwraps the caller's callback, which is called without a null test and so must be set. The wait
// is not freed here, because CleanupPageWait does that.
int32_t ContinuePageWait(Object* object, void* userData)
{
    auto* wait = static_cast<PageWait*>(userData);
    wait->callback(object, wait->userData);
    return 1;
}

void CleanupPageWait(void* userData)
{
    auto* wait = static_cast<PageWait*>(userData);
    // The caller's clean-up is optional and runs before the delete, since its userData is read
    // from the wait.
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    KORVA_DELETE(wait, MemLabel::WebRequest);
}

// The page scripting reaches web requests through: the callback runs once
// the request is done.
class WebRequestPage : public WebRequestServices
{
public:
    void WebRequestCallWhenDone(WWW& request, WebRequestDoneCallback callback, Object* object, void* userData,
                                WebRequestCleanup cleanup) override
    {
        auto* wait = KORVA_NEW(PageWait, MemLabel::WebRequest, PageWait{callback, cleanup, userData});
        ScheduleWWWWait(&request, &ContinuePageWait, object, wait, &CleanupPageWait);
    }
};

// One instance with a stable address, which RemoveWebRequestModule compares to tell whether the
// page is still the installed service.
WebRequestPage& GetWebRequestPage()
{
    static WebRequestPage s_Page;
    return s_Page;
}

void CallWhenWebRequestDone(void* request, DelayedCallback callback, Object* object, void* userData, DelayedCallCleanup cleanup)
{
    // The callback already has the form the scheduler takes, so no PageWait is needed. The untyped
    // request must have started as a WWW pointer for this cast to be valid.
    ScheduleWWWWait(static_cast<WWW*>(request), callback, object, userData, cleanup);
}

const CoroutineWebRequestService s_CoroutineService{&CallWhenWebRequestDone, &WWWWaitCallback};

ScriptingObjectPtr TargetOf(ScriptingGCHandle handle)
{
    return handle != kNoScriptingGCHandle ? scripting_gchandle_get_target(handle) : nullptr;
}

// False when the call raised.
bool CallContentLength(ScriptingObjectPtr receiver, ScriptingMethodPtr method, uint32_t length)
{
    // A handler without this method counts as success, so delivery goes on to the bytes.
    if (!method)
        return true;
    ScriptingInvocation call(receiver, method);
    call.AddInt(static_cast<int32_t>(length));
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}
} // namespace

void WebRingBuffer::Consume(uint32_t count)
{
    // The position advances before the flag is read, both sequentially consistent. A writer that
    // clears the flag and then rechecks the position therefore either sees the new room or gets
    // the signal.
    readPosition.fetch_add(count, std::memory_order_seq_cst);
    if (writerNotWaiting.load(std::memory_order_seq_cst) == 0)
        writerSemaphore.Signal();
}

ScriptDownloadHandler::~ScriptDownloadHandler()
{
    // The handler owns the array's handle once it is stored in deliveryArray, so nobody else may
    // free it.
    if (deliveryArray != kNoScriptingGCHandle)
        scripting_gchandle_free(deliveryArray);
}

bool ScriptDownloadHandler::DeliverOnMainThread()
{
    // Nothing here clears failed, so a handler that failed once leaves the list on every later
    // attempt too.
    if (failed.load(std::memory_order_seq_cst) != 0)
        return true;
    int32_t expected = 1;
    // Taking the flag back to 0 uses it up, so the same handler can be queued again without
    // leaving at once.
    if (finished.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        return true;
    ScriptingObjectPtr receiver = TargetOf(GetManagedHandle());
    // The exchange reports each stored length once, ahead of the bytes delivered in this pass; 0
    // means none is waiting.
    const uint32_t length = pendingContentLength.exchange(0, std::memory_order_seq_cst);
    if (length != 0 && !CallContentLength(receiver, contentLengthMethod, length))
    {
        failed.store(1, std::memory_order_seq_cst);
        return true;
    }
    if (!ReceivesOnMainThread())
        return false;
    // Unsigned subtraction stays right when the positions wrap: write 5 minus read 0xFFFFFFFB
    // gives 10.
    uint32_t available = ring.writePosition.load(std::memory_order_seq_cst) - ring.readPosition.load(std::memory_order_seq_cst);
    if (available == 0 || ring.capacity == 0)
        return false;
    for (;;)
    {
        ScriptingArrayPtr array = nullptr;
        uint32_t limit = available;
        if (ScriptingObjectPtr preallocated = TargetOf(deliveryArray))
        {
            array = reinterpret_cast<ScriptingArrayPtr>(preallocated);
            // The stated length never takes a chunk past the array's own end.
            limit = std::min(deliveryArrayLength, scripting_array_length(array));
        }
        else
            array = scripting_array_new(GetScriptingManager()->GetCoreLibraryClasses().byte, 1, static_cast<int32_t>(available));
        // Both positions are loaded again on each pass, because Consume moved one and the writer
        // may have moved the other during the managed call.
        const uint32_t read = ring.readPosition.load(std::memory_order_seq_cst);
        const uint32_t write = ring.writePosition.load(std::memory_order_seq_cst);
        const uint32_t toEnd = ring.capacity - (read & (ring.capacity - 1));
        // A chunk stops at the ring's physical end. With capacity 16, read 30, write 37 and no
        // preallocated array, the offset is 14 and toEnd 2, so 2 bytes go first and the other 5
        // follow from offset 0.
        const uint32_t chunk = std::min({limit, toEnd, write - read});
        if (chunk == 0)
            return false;
        std::memcpy(GetScriptingArrayElementPtr(array, 0, 1), ring.data + (read & (ring.capacity - 1)), chunk);
        // Must follow the copy, since the writer may reuse the space from here on. Doing it before
        // the managed call gives the writer room while that method runs.
        ring.Consume(chunk);
        bool accepted = true;
        if (dataMethod)
        {
            ScriptingInvocation call(receiver, dataMethod);
            call.AddArray(array);
            // The array can be longer than the chunk, so the method has to go by this count and
            // not by the array's length.
            call.AddInt(static_cast<int32_t>(chunk));
            ScriptingExceptionPtr exception = nullptr;
            // The call stands left of the && so that exception is filled in before it is compared.
            // Returning false and raising both end the delivery.
            accepted = call.InvokeReturningBool(&exception) && exception == nullptr;
        }
        // Refused bytes count as received too, as they have already left the ring.
        AddBytesReceived(chunk);
        if (!accepted)
        {
            failed.store(1, std::memory_order_seq_cst);
            return true;
        }
        available -= chunk;
        if (available == 0)
            return false;
    }
}

void CreateWebRequestJobQueue()
{
    WebRequestModuleState& state = ModuleState();
    // A repeated graphics callback keeps the existing queue.
    if (state.jobQueue != nullptr)
        return;
    state.jobQueue = KORVA_NEW(JobQueue, MemLabel::WebRequest, 16, 32768, -1, 2, "KorvaWebRequestJobs", "Worker Thread");
    state.jobQueue->SetThreadPriority(2);
}

JobQueue* GetWebRequestJobQueue()
{
    return ModuleState().jobQueue;
}

void InitializeWebRequestModule()
{
    WebRequestModuleState& state = ModuleState();
    if (state.initialised)
        return;
    GetGlobalCallbacks().engineGraphicsInitialized.Register(&CreateWebRequestJobQueue);
    GetGlobalCallbacks().playerGraphicsInitialized.Register(&EmptyWebRequestHook);
    state.initialised = true;
}

void WebRequestModuleInit()
{
    InitializeWebRequestModule();
    // Set on every call, even when InitializeWebRequestModule returns early.
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::WebRequestCompletions] = &ProcessWebRequestCompletions;
}

void ProcessWebRequestCompletions()
{
    WebRequestModuleState& state = ModuleState();
    // Held while managed methods run, and not recursive: nothing they reach on this thread may
    // queue a delivery or ask for the pending count.
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto entry = state.pendingDeliveries.begin(); entry != state.pendingDeliveries.end();)
    {
        if ((*entry)->DeliverOnMainThread())
            entry = state.pendingDeliveries.erase(entry);
        else
            ++entry;
    }
}

void QueueScriptDownloadDelivery(ScriptDownloadHandler* handler)
{
    WebRequestModuleState& state = ModuleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The pointer must be non-null and stay valid until its entry is erased. Duplicates are kept:
    // a handler queued twice is visited twice per frame, and one finished flag removes just one
    // entry.
    state.pendingDeliveries.push_back(handler);
}

uint32_t GetPendingScriptDownloadCount()
{
    WebRequestModuleState& state = ModuleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<uint32_t>(state.pendingDeliveries.size());
}

void WebRequestModuleCleanup()
{
    WebRequestModuleState& state = ModuleState();
    if (!state.initialised)
        return;
    // No request type enters the active list in this engine, so there is
    // nothing running to abort here.
    GetGlobalCallbacks().engineGraphicsInitialized.Unregister(&CreateWebRequestJobQueue);
    GetGlobalCallbacks().playerGraphicsInitialized.Unregister(&EmptyWebRequestHook);
    if (state.jobQueue != nullptr)
    {
        // Pointers obtained earlier from GetWebRequestJobQueue dangle after this; the getter
        // returns null until the queue is created again.
        KORVA_DELETE(state.jobQueue, MemLabel::WebRequest);
        state.jobQueue = nullptr;
    }
    // Lets a later initialisation register the graphics callbacks again.
    state.initialised = false;
}

void RegisterWebRequestModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&WebRequestModuleInit);
    callbacks.cleanup.Register(&WebRequestModuleCleanup);
    callbacks.reserved.Register(&EmptyWebRequestHook);
    // A service some other code installed beforehand is left in place.
    if (IsDefaultWebRequestServices())
        SetWebRequestServices(&GetWebRequestPage());
    SetCoroutineWebRequestService(&s_CoroutineService);
}

void RemoveWebRequestModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&WebRequestModuleInit);
    callbacks.cleanup.Unregister(&WebRequestModuleCleanup);
    callbacks.reserved.Unregister(&EmptyWebRequestHook);
    // Each service is withdrawn only while it is still this module's own, so a replacement
    // installed since then survives.
    if (&GetWebRequestServices() == &GetWebRequestPage())
        SetWebRequestServices(nullptr);
    if (&GetCoroutineWebRequestService() == &s_CoroutineService)
        SetCoroutineWebRequestService(nullptr);
    // WebRequestModuleCleanup leaves this slot set, so the per-frame step is taken out here.
    if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::WebRequestCompletions] == &ProcessWebRequestCompletions)
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::WebRequestCompletions] = nullptr;
}
