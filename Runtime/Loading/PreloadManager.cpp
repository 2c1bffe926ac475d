/*
 * Moves load operations through two queues under one lock: the loading thread takes from the first
 * and performs, the main thread completes from the front of the second. The wake semaphore is
 * signalled once per queued operation, and the integration semaphore holds the thread after an
 * operation that must be integrated before the next is taken. An operation enters the integration
 * queue before it is performed, so time-sliced integration can run alongside its loading. The
 * queue's reference lasts from AddToQueue until the final step or Stop releases it.
 */
#include "Runtime/Loading/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Loading/PreloadManagerOperation.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;

constexpr uint64_t kThreadTempAllocatorSize = 0x40000;
constexpr uint32_t kThreadStackSize = 0x20000;

float NanosecondsToMilliseconds(uint64_t nanoseconds)
{
    // In double first: whole milliseconds stay whole.
    return static_cast<float>(static_cast<double>(nanoseconds) / 1e6);
}

float TicksToMilliseconds(uint64_t ticks)
{
    return NanosecondsToMilliseconds(AbsoluteTicksToNanoseconds(ticks));
}

// Shifts the tail down instead of moving the last element into the gap, because queue order
// matters: integration goes front first, and equal priorities are taken in the order they were
// added.
template <class T> void RemoveAt(dynamic_array<T>& array, size_t index)
{
    for (size_t i = index + 1; i < array.size(); ++i)
        array[i - 1] = array[i];
    array.pop_back();
}
} // namespace

PreloadManager::PreloadManager()
{
    m_Thread.SetName("KorvaPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

// The result is in milliseconds per frame. A priority outside the listed ones, negative values
// included, gets 4.
int32_t PreloadManager::BudgetForPriority(int32_t priority)
{
    switch (static_cast<uint32_t>(priority))
    {
    case Thread::kLowestPriority:
        return 2;
    case Thread::kBelowNormalPriority:
        return 4;
    case Thread::kNormalPriority:
        return 10;
    case Thread::kAboveNormalPriority:
        return 4;
    case Thread::kHighestPriority:
        return 50;
    default:
        return 4;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    // Stamped before the push, since the loading thread may take the operation as soon as the lock
    // is released.
    if (const ReportClock clock = m_ReportClock.load())
        operation->m_ReportQueued = clock();
    OrderedMutex::AutoLock lock(m_QueueLock);
    operation->AddRef();
    m_LoadingQueue.push_back(operation);
    m_WakeSemaphore.Signal();
}

bool PreloadManager::IsLoading()
{
    OrderedMutex::AutoLock lock(m_QueueLock);
    return !m_LoadingQueue.empty() || !m_IntegrationQueue.empty();
}

void PreloadManager::StartThreadIfNeeded(int32_t flags)
{
    if (m_Thread.IsRunning() || (flags & kStopping) != 0)
        return;
    {
        // The lock covers only the emptiness test, so that joining and starting the thread below
        // happen without holding it.
        OrderedMutex::AutoLock lock(m_QueueLock);
        if (m_LoadingQueue.empty())
            return;
    }
    // A joined thread may be started again.
    m_Thread.WaitForExit(false);
    // Fetched here, before the thread runs, because ThreadLoop attaches itself to this domain as
    // its first act.
    m_ScriptingDomain = GetLoadingScriptingServices().GetDomain();
    m_Thread.SetTempAllocatorSize(kThreadTempAllocatorSize);
    m_Thread.Run(&PreloadManager::ThreadEntry, this, kThreadStackSize, 1);
}

void* PreloadManager::ThreadEntry(void* userData)
{
    static_cast<PreloadManager*>(userData)->ThreadLoop();
    return nullptr;
}

void PreloadManager::ThreadLoop()
{
    ILoadingScriptingServices& scripting = GetLoadingScriptingServices();
    scripting.AttachThread(m_ScriptingDomain);
    for (;;)
    {
        m_WakeSemaphore.WaitForSignal();
        GetGlobalCallbacks().loadingThreadWake.Invoke();
        // Tested before any work is taken: after a quit signal the operations still in the loading
        // queue stay there for Stop to cancel.
        if (m_Thread.IsQuitSignaled())
        {
            scripting.DetachCurrentThread();
            return;
        }
        RunOneOperation();
        GetMemoryManager().ThreadFrameMaintenance();
    }
}

void PreloadManager::RunOneOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        OrderedMutex::AutoLock lock(m_QueueLock);
        if (m_LoadingQueue.empty())
            return;
        size_t chosen = 0;
        // The strict comparison keeps the earliest of equals: with priorities 0, 5, 5 the second
        // entry is chosen, not the third.
        for (size_t i = 1; i < m_LoadingQueue.size(); ++i)
        {
            if (m_LoadingQueue[i]->GetPriority() > m_LoadingQueue[chosen]->GetPriority())
                chosen = i;
        }
        operation = m_LoadingQueue[chosen];
        RemoveAt(m_LoadingQueue, chosen);
        // Changes queue under the same lock as the removal, so IsLoading cannot see a moment in
        // which the operation is in neither.
        m_IntegrationQueue.push_back(operation);
    }
    operation->m_PerformStart = GetLoadingTicks();
    operation->Perform();
    operation->m_PerformTicks = GetLoadingTicks() - operation->m_PerformStart;
    // Asked before the state is published. Once kPerformed is visible the main thread may complete
    // the operation and drop the queue's reference, so it must not be touched after SetState.
    const bool continues = operation->AllowsLoadingThreadToContinue();
    operation->SetState(PreloadManagerOperation::kPerformed);
    if (!continues)
        m_IntegrationSemaphore.WaitForSignal();
}

bool PreloadManager::UpdatePreloadingSingleStep(int32_t flags, int32_t budgetMs)
{
    StartThreadIfNeeded(flags);
    ILoadingTextureServices& textures = GetLoadingTextureServices();
    textures.ApplyUploadQualitySettings();
    if (textures.HasSubstanceSystem() && textures.IsSubstanceSystemBusy())
        textures.UpdateSubstanceSystem((flags & kStopping) != 0);

    PreloadManagerOperation* operation = nullptr;
    {
        OrderedMutex::AutoLock lock(m_QueueLock);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue.front();
    }

    // Sampled before the slice on purpose. If the loading thread finishes during the slice, the
    // slice may have missed its last results; the old state then postpones completion to a later
    // step, which slices once more.
    const int32_t state = operation->GetState();
    const ReportClock clock = m_ReportClock.load();
    const uint64_t slicedStart = GetLoadingTicks();
    const uint64_t reportSlicedStart = clock != nullptr ? clock() : 0;
    const bool integrated = operation->IntegrateTimeSliced(budgetMs);
    operation->m_TimeSlicedTicks += GetLoadingTicks() - slicedStart;
    if (clock != nullptr)
        operation->m_ReportTimeSliced += clock() - reportSlicedStart;
    if (!integrated)
        return false;
    const bool activationAllowed = operation->GetAllowSceneActivation();
    if (state != PreloadManagerOperation::kPerformed)
        return false;
    // An operation that withholds activation stays at the front and holds back those behind it,
    // except while stopping or waiting for all, where honouring it could keep the loop from
    // ending.
    if ((flags & (kStopping | kWaitingForAll)) == 0 && !activationAllowed)
        return false;

    const uint64_t integrateStart = GetLoadingTicks();
    const uint64_t reportIntegrateStart = clock != nullptr ? clock() : 0;
    {
        // Taken out before the final integration, so a nested step cannot pick the same operation
        // again. Index 0 is still this one, as the thread only appends at the back.
        OrderedMutex::AutoLock lock(m_QueueLock);
        RemoveAt(m_IntegrationQueue, 0);
    }
    operation->IntegrateMainThread();
    // Pairs with the wait at the end of RunOneOperation. The operation must give the same answer
    // in both places, or the thread stays blocked or a later wait passes too early.
    if (!operation->AllowsLoadingThreadToContinue())
        m_IntegrationSemaphore.Signal();

    if (clock != nullptr)
    {
        const uint64_t now = clock();
        const uint64_t sliced = operation->m_ReportTimeSliced;
        // Queued at 2 ms, integrated from 12 ms with 3 ms of slices, an operation reports 7 ms as
        // its perform time. The comparison keeps the unsigned subtraction from wrapping when the
        // slices exceed the wait.
        const uint64_t waited = reportIntegrateStart - operation->m_ReportQueued;
        operation->ReportTimings(NanosecondsToMilliseconds(waited > sliced ? waited - sliced : 0),
                                 NanosecondsToMilliseconds(now - reportIntegrateStart), NanosecondsToMilliseconds(sliced),
                                 NanosecondsToMilliseconds(now - operation->m_ReportQueued));
    }
    else
    {
        const uint64_t now = GetLoadingTicks();
        operation->ReportTimings(TicksToMilliseconds(operation->m_PerformTicks), TicksToMilliseconds(now - integrateStart),
                                 TicksToMilliseconds(operation->m_TimeSlicedTicks), TicksToMilliseconds(now - operation->m_PerformStart));
    }

    // Done is set before the coroutine runs, so code resumed by it already finds IsDone true.
    // Release comes last, as it may destroy the operation.
    operation->SetState(PreloadManagerOperation::kDone);
    operation->InvokeCoroutine();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        OrderedMutex::AutoLock lock(m_QueueLock);
        for (PreloadManagerOperation* operation : m_LoadingQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllOperations();
        return;
    }

    const int32_t budget = m_Stepped ? kUnlimitedBudget : BudgetForPriority(m_Thread.GetPriority());
    const uint64_t start = GetLoadingTicks();
    int32_t remaining = budget;
    for (;;)
    {
        // Stepped, the thread settles before each integration, as the one
        // before may have let it go on to the next operation.
        if (m_Stepped)
            WaitForThreadToSettle();
        if (!UpdatePreloadingSingleStep(0, remaining))
            break;
        if (m_Stepped)
            continue;
        const uint64_t elapsedMs = AbsoluteTicksToNanoseconds(GetLoadingTicks() - start) / 1000000;
        // With a budget of 10 ms, 4 ms elapsed leave 6, and 37 ms are clamped to 10 and leave 0.
        // The clamp also keeps the narrowing cast in range.
        remaining = budget - static_cast<int32_t>(std::min<uint64_t>(elapsedMs, static_cast<uint64_t>(budget)));
        if (remaining <= 0)
            break;
    }
}

// Settled: every operation the thread took is performed, and it has nothing
// more to take or waits for the oldest to be integrated. A thread that does not
// settle within the bound (an operation waiting on the main thread) leaves the
// frame to go on as an unstepped one would, rather than hang it.
void PreloadManager::WaitForThreadToSettle()
{
    // Without this, a first operation would find no running thread and the loop would return
    // before anything was performed.
    StartThreadIfNeeded(0);
    const uint64_t start = GetLoadingTicks();
    for (;;)
    {
        {
            OrderedMutex::AutoLock lock(m_QueueLock);
            bool performed = true;
            for (PreloadManagerOperation* operation : m_IntegrationQueue)
                performed = performed && operation->GetState() != PreloadManagerOperation::kQueued;
            // The back of the integration queue is the operation taken last, the one the thread
            // can be waiting on.
            if (performed &&
                (m_LoadingQueue.empty() || (!m_IntegrationQueue.empty() && !m_IntegrationQueue.back()->AllowsLoadingThreadToContinue())))
                return;
        }
        if (!m_Thread.IsRunning() || AbsoluteTicksToNanoseconds(GetLoadingTicks() - start) > 10'000'000'000ull)
            return;
        Thread::Sleep(0.0005);
    }
}

void PreloadManager::WaitForAllOperations()
{
    const int32_t priority = m_Thread.GetPriority();
    m_Thread.SetPriority(Thread::kHighestPriority);
    // Operations queued by an integration are waited for too, since the queues are examined afresh
    // in each round.
    while (IsLoading())
    {
        UpdatePreloadingSingleStep(kWaitingForAll, kUnlimitedBudget);
        Thread::Sleep(0.010);
        Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(priority);
}

void PreloadManager::Stop()
{
    // The quit flag is a sequentially consistent store.
    m_Thread.SignalQuit();
    // Wakes a thread that sleeps for lack of work. One held by the integration semaphore is
    // released by the steps in the loop below, which is why they go on until it has ended.
    m_WakeSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            OrderedMutex::AutoLock lock(m_QueueLock);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        UpdatePreloadingSingleStep(kStopping, kUnlimitedBudget);
        Thread::Sleep(0.010);
    }
    m_Thread.WaitForExit(true);
    // The thread leaves at its first wake after the quit signal, so signals for operations it
    // never took may remain; they are cleared here.
    m_WakeSemaphore.Reset();

    OrderedMutex::AutoLock lock(m_QueueLock);
    for (PreloadManagerOperation* operation : m_LoadingQueue)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_LoadingQueue.clear();
    m_ScriptingDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
    // The destructor runs Stop, which can still integrate operations; the pointer is reset only
    // afterwards, so they can reach the manager meanwhile.
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}
