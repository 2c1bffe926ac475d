#include "Runtime/Jobs/JobQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/LightweightSemaphore.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadLocalKey.h"

using namespace JobDetail;

// Decisions on a group's state read its head with AtomicPairLoadConsistent: a
// pair whose halves come from different moments could pair a scheduled version
// with the null pointer of a started group and read as complete.

namespace
{
// The free stacks of group holders and job records, shared by every queue. The
// first queue creates them, the last one frees them with every record on them;
// s_SharedRecordsMutex guards only that creation and destruction.
OrderedMutex s_SharedRecordsMutex(LockRank::kJobRecords);
int s_SharedRecordsUsers = 0;
std::atomic<AtomicStack*> s_FreeGroups{nullptr};
std::atomic<AtomicStack*> s_FreeJobs{nullptr};

// Worker threads run ready jobs while they wait; every other thread sleeps on its
// own wait semaphore.
thread_local bool t_IsJobWorker = false;
// The queue a worker thread serves and its index there.
thread_local const JobQueue* t_WorkerQueue = nullptr;
thread_local int32_t t_WorkerIndex = -1;

// How long a thread waiting on a group spins, with nothing to do, before it
// sleeps.
constexpr int32_t kSpinsBeforeSleeping = 2000;
// The pauses of one such spin, between two looks for work.
constexpr int kPausesPerSpin = 8;
// An idle worker looks once more, then waits on the idle semaphore. While jobs
// are pending it spins a while before it sleeps (it yields the processor
// between looks at the count, so that a scheduling thread sharing its
// processor runs): work tends to come in bursts, and waking a sleeper costs the
// scheduling thread a system call. With none pending it sleeps at once.
// Once it has a unit it waits a moment before it looks for work: a thread that
// scheduled a burst of small jobs and waits for them has run them by then, and
// every job a worker takes costs that thread the cache lines of the ready
// stack, the pending count and the group's count; longer jobs lose only that
// moment of one worker.
constexpr int kPausesBeforeLastLook = 16;
constexpr int kIdleSpinYields = 256;
constexpr int kPausesAfterWaking = 128;
// Between two jobs a worker pauses as well, for the same reason: the jobs of a
// burst of small ones then mostly stay with the thread that waits for them,
// and a job long enough to be worth taking hides the pause.
constexpr int kPausesBetweenJobs = 32;
// How long an idle worker spins during a burst before it sleeps: longer than
// the gap between a burst's schedules, short enough that a burst left open by
// a slow caller costs little processor time.
constexpr int64_t kBurstSpinNanoseconds = 50000;

void DestroyWaitSemaphore(void* semaphore)
{
    DeleteObjectWithLabel(static_cast<Semaphore*>(semaphore), MemLabel::Thread);
}

ThreadLocalKey s_WaitSemaphoreKey(&DestroyWaitSemaphore);

Semaphore* GetWaitSemaphore()
{
    Semaphore* semaphore = static_cast<Semaphore*>(s_WaitSemaphoreKey.GetValue());
    if (semaphore == nullptr)
    {
        semaphore = KORVA_NEW(Semaphore, MemLabel::Thread);
        s_WaitSemaphoreKey.SetValue(semaphore);
    }
    return semaphore;
}

// A waiter record's function: never called, it marks the record.
void WakeWaiter(void*)
{
}

bool IsWaiter(const JobInfo* job)
{
    return job->group == nullptr;
}

JobQueue* QueueOf(const JobInfo* job)
{
    return job->group->queue.load(std::memory_order_relaxed);
}

// The containers every thread pushes to and pops from, each on a cache line of
// its own, so that one container's traffic does not stall another's. They are
// freed like any container of the label Thread.
AtomicStack* CreateIsolatedStack()
{
    void* storage = MallocWithLabel(kJobCacheLine, kJobCacheLine, MemLabel::Thread, kAllocateOptionsNone, __FILE__, __LINE__);
    return storage != nullptr ? new (storage) AtomicStack() : nullptr;
}

AtomicQueue* CreateIsolatedQueue()
{
    AtomicNode* dummy = AllocateAtomicQueueNode();
    if (dummy == nullptr)
        return nullptr;
    void* storage = MallocWithLabel(kJobCacheLine, kJobCacheLine, MemLabel::Thread, kAllocateOptionsNone, __FILE__, __LINE__);
    if (storage == nullptr)
    {
        FreeAtomicQueueNode(dummy);
        return nullptr;
    }
    return new (storage) AtomicQueue(dummy);
}

void AcquireSharedRecords()
{
    OrderedMutex::AutoLock lock(s_SharedRecordsMutex);
    if (s_SharedRecordsUsers++ == 0)
    {
        s_FreeGroups.store(CreateIsolatedStack());
        s_FreeJobs.store(CreateIsolatedStack());
    }
}

void ReleaseSharedRecords()
{
    OrderedMutex::AutoLock lock(s_SharedRecordsMutex);
    if (--s_SharedRecordsUsers != 0)
        return;
    AtomicStack* groups = s_FreeGroups.exchange(nullptr);
    AtomicStack* jobs = s_FreeJobs.exchange(nullptr);
    while (AtomicNode* holder = groups->Pop())
    {
        DeleteObjectWithLabel(static_cast<JobGroup*>(holder->GetData(0)), MemLabel::Thread);
        FreeAtomicQueueNode(holder);
    }
    while (AtomicNode* job = jobs->Pop())
        DeleteObjectWithLabel(static_cast<JobInfo*>(job), MemLabel::Thread);
    DestroyAtomicStack(groups);
    DestroyAtomicStack(jobs);
}

JobInfo* AllocateJob()
{
    JobInfo* job = static_cast<JobInfo*>(s_FreeJobs.load(std::memory_order_acquire)->Pop());
    if (job == nullptr)
        job = KORVA_NEW(JobInfo, MemLabel::Thread);
    return job;
}

void RecycleJob(JobInfo* job)
{
    s_FreeJobs.load(std::memory_order_acquire)->Push(job);
}

JobGroup* AllocateGroup()
{
    AtomicNode* holder = s_FreeGroups.load(std::memory_order_acquire)->Pop();
    JobGroup* group;
    if (holder != nullptr)
    {
        group = static_cast<JobGroup*>(holder->GetData(0));
    }
    else
    {
        holder = AllocateAtomicQueueNode();
        group = KORVA_NEW(JobGroup, MemLabel::Thread);
        group->head = AtomicPair{0, 0};
        holder->SetData(0, group);
    }
    group->holder = holder;
    holder->SetNext(nullptr);
    return group;
}

void RecycleGroup(JobGroup* group)
{
    s_FreeGroups.load(std::memory_order_acquire)->Push(group->holder);
}

void CallJob(JobInfo* job)
{
    if ((job->index & kForEachIndex) != 0)
        job->function.forEach(job->userData, job->index & ~kForEachIndex);
    else
        job->function.single(job->userData);
}
} // namespace

JobQueue::JobQueue(int32_t workerCount, uint64_t tempAllocatorSize, int32_t firstCore, uint32_t flags, const char* name,
                   const char* workerThreadName)
    : m_ReadyJobs(nullptr), m_QueuedGroups(nullptr), m_MainThreadGroups(nullptr), m_EmptyGroup(nullptr), m_EmptyGroupVersion(0),
      m_WorkerCount(workerCount < 1 ? 1 : (workerCount > 128 ? 128 : workerCount)), m_Workers(nullptr), m_IdleSemaphore(nullptr),
      m_PendingJobs(0), m_AwakeWorkers(0), m_WorkBursts(0), m_QuitState(kRunning), m_NextWorkerIndex(0), m_Flags(flags),
      m_Name(name != nullptr ? name : ""), m_WorkerThreadName(workerThreadName != nullptr ? workerThreadName : "")
{
    AcquireSharedRecords();
    m_ReadyJobs = CreateIsolatedStack();
    m_QueuedGroups = CreateIsolatedQueue();
    m_MainThreadGroups = CreateIsolatedQueue();

    // Never scheduled: its head stays {null, v}, so a fence {group, v} reads as
    // complete, which is what a dependency on it must mean.
    m_EmptyGroup = AllocateGroup();
    m_EmptyGroup->count.store(0);
    m_EmptyGroup->queue.store(this, std::memory_order_relaxed);
    m_EmptyGroupVersion = AtomicPairLoad(&m_EmptyGroup->head).counter;

    m_IdleSemaphore = KORVA_NEW(LightweightSemaphore, MemLabel::Thread, m_WorkerCount);

    void* storage = KORVA_MALLOC_ALIGNED(MemLabel::JobScheduler, sizeof(Thread) * m_WorkerCount, alignof(Thread));
    m_Workers = static_cast<Thread*>(storage);
    for (int32_t i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = new (&m_Workers[i]) Thread();
        worker->SetName(m_WorkerThreadName.c_str());
        worker->SetTempAllocatorSize(tempAllocatorSize);
        const int32_t affinity = firstCore < 0 ? -1 : static_cast<int32_t>(1u << ((firstCore + i) & 31));
        worker->Run(&JobQueue::WorkLoopEntry, this, 0, affinity);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
}

void JobQueue::Shutdown(QuitState quitState)
{
    int32_t expected = kRunning;
    if (quitState == kRunning || !m_QuitState.compare_exchange_strong(expected, quitState))
        return;
    m_IdleSemaphore->Release(m_WorkerCount);
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].WaitForExit(true);
    for (int32_t i = m_WorkerCount - 1; i >= 0; --i)
        m_Workers[i].~Thread();
    FreeWithLabel(m_Workers, MemLabel::JobScheduler);
    m_Workers = nullptr;

    // What the workers left behind runs here, so that no fence stays incomplete
    // and no record is lost with the containers.
    while (ExecuteOneMainThreadJob() || ExecuteOneJob())
    {
    }

    RecycleGroup(m_EmptyGroup);
    m_EmptyGroup = nullptr;
    DestroyAtomicStack(m_ReadyJobs);
    DestroyAtomicQueue(m_QueuedGroups);
    DestroyAtomicQueue(m_MainThreadGroups);
    m_ReadyJobs = nullptr;
    m_QueuedGroups = nullptr;
    m_MainThreadGroups = nullptr;
    KORVA_DELETE(m_IdleSemaphore, MemLabel::Thread);
    m_IdleSemaphore = nullptr;
    ReleaseSharedRecords();
}

void JobQueue::SetThreadPriority(int32_t priority)
{
    for (int32_t i = 0; m_Workers != nullptr && i < m_WorkerCount; ++i)
        m_Workers[i].SetPriority(priority);
}

void* JobQueue::WorkLoopEntry(void* queue)
{
    t_IsJobWorker = true;
    auto* self = static_cast<JobQueue*>(queue);
    t_WorkerQueue = self;
    t_WorkerIndex = self->m_NextWorkerIndex.fetch_add(1, std::memory_order_relaxed);
    self->WorkLoop();
    t_WorkerQueue = nullptr;
    t_WorkerIndex = -1;
    return nullptr;
}

void JobQueue::WorkLoop()
{
    m_AwakeWorkers.fetch_add(1);
    bool lookedAgain = false;
    for (;;)
    {
        const int32_t quitState = m_QuitState.load();
        if (quitState == kQuitNow)
            break;
        if (ExecuteOneJob())
        {
            lookedAgain = false;
            // A burst's jobs are sized to be worth taking.
            for (int i = 0; i < kPausesBetweenJobs && !IsWorkBurstHeld(); ++i)
                YieldProcessor();
            continue;
        }
        if (quitState == kQuitWhenIdle)
            break;
        if (!lookedAgain)
        {
            lookedAgain = true;
            for (int i = 0; i < kPausesBeforeLastLook; ++i)
                YieldProcessor();
            continue;
        }
        lookedAgain = false;
        // Sleep only while fewer jobs are pending than workers are awake; with
        // more, the work is about to appear (a dependency is finishing). With
        // none pending there is no burst to catch, and the yields would only
        // take the processor from the threads that schedule and run the work.
        const int32_t pending = m_PendingJobs.load();
        if (pending < m_AwakeWorkers.load())
        {
            m_AwakeWorkers.fetch_sub(1);
            // A burst's unit means its jobs are there to be taken at once.
            const bool spun = m_IdleSemaphore->TryWaitSpinning(m_WorkBursts, kBurstSpinNanoseconds);
            if (!spun)
                m_IdleSemaphore->Wait(pending > 0 ? kIdleSpinYields : 0);
            m_AwakeWorkers.fetch_add(1);
            for (int i = 0; !spun && i < kPausesAfterWaking; ++i)
                YieldProcessor();
        }
        else
        {
            Thread::Sleep(0);
        }
    }
    m_AwakeWorkers.fetch_sub(1);
}

int32_t JobQueue::GetCurrentThreadWorkerIndex() const
{
    return t_WorkerQueue == this ? t_WorkerIndex : -1;
}

bool JobQueue::IsRealDependency(const JobGroup* dependency) const
{
    return dependency != nullptr && dependency != m_EmptyGroup;
}

JobGroup* JobQueue::CreateGroup(int32_t jobCount, JobGroup* dependency, uint64_t dependencyVersion)
{
    JobGroup* group = AllocateGroup();
    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    for (int32_t i = 0; i < jobCount; ++i)
    {
        JobInfo* job = AllocateJob();
        job->group = group;
        job->index = 0;
        job->SetNext(nullptr);
        if (last != nullptr)
            last->SetNext(job);
        else
            first = job;
        last = job;
    }
    group->last = last;
    group->count.store(static_cast<uint32_t>(jobCount));
    group->combine = nullptr;
    group->combineUserData = nullptr;
    group->dependency = dependency;
    group->dependencyVersion = dependencyVersion;
    group->kind.store(kJobGroupQueued, std::memory_order_relaxed);
    group->queue.store(this, std::memory_order_relaxed);
    group->mainThreadJobs = nullptr;
    // The version stays what the last use completed with.
    const uint64_t version = AtomicPairLoad(&group->head).counter;
    AtomicPairStore(&group->head, MakeHead(first, version));
    return group;
}

JobFence JobQueue::ScheduleJob(JobFunc function, void* userData, JobGroup* dependency, uint64_t dependencyVersion, uint32_t kind)
{
    JobGroup* group = CreateGroup(1, dependency, dependencyVersion);
    JobInfo* job = HeadJob(AtomicPairLoad(&group->head));
    job->function.single = function;
    job->userData = userData;
    return ScheduleGroup(group, kind);
}

JobFence JobQueue::ScheduleJobForEach(JobForEachFunc function, void* userData, int32_t count, JobFunc combine, JobGroup* dependency,
                                      uint64_t dependencyVersion, uint32_t kind)
{
    if (count <= 0)
        return JobFence();
    JobGroup* group = CreateGroup(count, dependency, dependencyVersion);
    uint32_t index = 0;
    for (JobInfo* job = HeadJob(AtomicPairLoad(&group->head)); job != nullptr; job = static_cast<JobInfo*>(job->Next()))
    {
        job->function.forEach = function;
        job->userData = userData;
        job->index = index++ | kForEachIndex;
    }
    if (combine != nullptr)
    {
        group->combine = combine;
        group->combineUserData = userData;
        group->count.fetch_add(1);
    }
    return ScheduleGroup(group, kind);
}

JobFence JobQueue::ScheduleMultipleJobs(const JobDescription* jobs, int32_t count, JobGroup* dependency, uint64_t dependencyVersion,
                                        uint32_t kind)
{
    if (count <= 0)
        return JobFence();
    JobGroup* group = CreateGroup(count, dependency, dependencyVersion);
    int32_t i = 0;
    for (JobInfo* job = HeadJob(AtomicPairLoad(&group->head)); job != nullptr; job = static_cast<JobInfo*>(job->Next()), ++i)
    {
        job->function.single = jobs[i].function;
        job->userData = jobs[i].userData;
    }
    return ScheduleGroup(group, kind);
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, uint32_t kind)
{
    const AtomicPair head = AtomicPairLoad(&group->head);
    JobInfo* first = HeadJob(head);
    if (first == nullptr)
        return JobFence();
    const uint64_t version = head.counter;
    const JobFence fence{group, version + 2};
    group->kind.store(kind, std::memory_order_relaxed);
    // Nothing of the group may be touched once its jobs can run: it may complete
    // and be recycled at once.
    JobInfo* last = group->last;
    JobGroup* dependency = group->dependency;
    const uint64_t dependencyVersion = group->dependencyVersion;
    const int32_t jobCount = static_cast<int32_t>(group->count.load()) - (group->combine != nullptr ? 1 : 0);

    if (kind == kJobGroupMainThread)
    {
        group->count.fetch_or(kQueueReference);
        group->mainThreadJobs = first;
        AtomicPairStore(&group->head, MakeHead(nullptr, version + 1));
        m_MainThreadGroups->Enqueue(group->holder);
        return fence;
    }

    m_PendingJobs.fetch_add(jobCount);
    if (kind == kJobGroupReady)
    {
        AtomicPairStore(&group->head, MakeHead(nullptr, version + 1));
        if (IsRealDependency(dependency))
            AttachChain(first, last, jobCount, dependency, dependencyVersion);
        else
            PushReady(first, last, jobCount);
    }
    else
    {
        group->count.fetch_or(kQueueReference);
        m_QueuedGroups->Enqueue(group->holder);
    }
    WakeWorkers(jobCount);
    return fence;
}

JobGroup* JobQueue::CreateBatchGroup(JobFunc function, void* userData, JobGroup* dependency, uint64_t dependencyVersion, JobFence& fence)
{
    JobGroup* group = CreateGroup(1, dependency, dependencyVersion);
    const AtomicPair head = AtomicPairLoad(&group->head);
    JobInfo* job = HeadJob(head);
    job->function.single = function;
    job->userData = userData;
    group->count.fetch_or(kQueueReference);
    fence = JobFence{group, head.counter + 2};
    return group;
}

void JobQueue::KickBatch(JobGroup* first, JobGroup* last, int32_t jobCount)
{
    if (first == nullptr)
        return;
    m_PendingJobs.fetch_add(jobCount);
    m_QueuedGroups->EnqueueAll(first->holder, last->holder);
    WakeWorkers(jobCount);
}

void JobQueue::BeginWorkBurst()
{
    if (m_WorkBursts.fetch_add(1, std::memory_order_relaxed) == 0)
        m_IdleSemaphore->Release(m_WorkerCount);
}

void JobQueue::EndWorkBurst()
{
    m_WorkBursts.fetch_sub(1, std::memory_order_relaxed);
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last, int32_t jobCount)
{
    m_ReadyJobs->PushAll(first, last);
    (void)jobCount;
}

void JobQueue::WakeWorkers(int32_t jobCount)
{
    if (jobCount > 0)
        m_IdleSemaphore->Release(jobCount < m_WorkerCount ? jobCount : m_WorkerCount);
}

void JobQueue::AttachChain(JobInfo* first, JobInfo* last, int32_t jobCount, JobGroup* dependency, uint64_t dependencyVersion)
{
    // The chain's jobs all belong to one group, which names the queue they run on.
    while (IsRealDependency(dependency))
    {
        const uint64_t running = dependencyVersion - 1;
        const uint64_t scheduled = dependencyVersion - 2;
        AtomicPair head = AtomicPairLoadConsistent(&dependency->head);
        bool startedDependency = false;
        for (;;)
        {
            if (head.counter == running)
            {
                last->SetNext(HeadJob(head));
                if (AtomicPairCompareExchange(&dependency->head, head, MakeHead(first, running)))
                    return;
                // Another continuation got in first, or the group completed: look again.
                continue;
            }
            if (head.counter == scheduled && head.pointer != 0)
            {
                // Start the dependency here: its jobs are ours to place, so it cannot
                // complete before our chain hangs on it.
                JobInfo* dependencyFirst = HeadJob(head);
                if (!AtomicPairCompareExchange(&dependency->head, head, MakeHead(nullptr, running)))
                    continue;
                head = AtomicPairLoad(&dependency->head);
                do
                {
                    last->SetNext(HeadJob(head));
                } while (!AtomicPairCompareExchange(&dependency->head, head, MakeHead(first, running)));
                first = dependencyFirst;
                last = dependency->last;
                jobCount = static_cast<int32_t>(dependency->count.load() & ~kQueueReference) - (dependency->combine != nullptr ? 1 : 0);
                const JobGroup* started = dependency;
                dependencyVersion = started->dependencyVersion;
                dependency = started->dependency;
                startedDependency = true;
                break;
            }
            break;
        }
        if (!startedDependency)
            break;
    }
    JobQueue* queue = QueueOf(first);
    queue->PushReady(first, last, jobCount);
    queue->WakeWorkers(jobCount);
}

bool JobQueue::StartGroup(JobGroup* group, const AtomicPair& expected, bool runFirstHere, uint32_t queueReference)
{
    AtomicPair head = expected;
    JobInfo* first = HeadJob(head);
    if (first == nullptr || !AtomicPairCompareExchange(&group->head, head, MakeHead(nullptr, expected.counter + 1)))
    {
        if (queueReference != 0)
            DropQueueReference(group);
        return false;
    }
    JobInfo* last = group->last;
    JobGroup* dependency = group->dependency;
    const uint64_t dependencyVersion = group->dependencyVersion;
    const int32_t jobCount = static_cast<int32_t>(group->count.load() & ~kQueueReference) - (group->combine != nullptr ? 1 : 0);
    JobQueue* queue = group->queue.load(std::memory_order_relaxed);

    if (queue->IsRealDependency(dependency) || !runFirstHere)
    {
        // Jobs are outstanding, so dropping the reference cannot finish the group.
        if (queueReference != 0)
            group->count.fetch_and(~kQueueReference);
        if (queue->IsRealDependency(dependency))
            queue->AttachChain(first, last, jobCount, dependency, dependencyVersion);
        else
        {
            queue->PushReady(first, last, jobCount);
            queue->WakeWorkers(jobCount);
        }
        return false;
    }
    if (first != last)
    {
        queue->PushReady(static_cast<JobInfo*>(first->Next()), last, jobCount - 1);
        queue->WakeWorkers(jobCount - 1);
    }
    return queue->RunJob(first, 1 + queueReference);
}

void JobQueue::DropQueueReference(JobGroup* group)
{
    const uint32_t remaining = group->count.fetch_and(~kQueueReference) & ~kQueueReference;
    if (remaining != 0)
        return;
    // The last job finished while the queue still held the group; its thread
    // may still be completing the head.
    while ((AtomicPairLoadConsistent(&group->head).counter & 1) != 0)
        YieldProcessor();
    RecycleGroup(group);
}

void JobQueue::StartGroupFromQueue(AtomicNode* carrier)
{
    // The queue hands back its former dummy carrying the payload: that node is
    // the group's holder from now on.
    JobGroup* group = static_cast<JobGroup*>(carrier->GetData(0));
    group->holder = carrier;
    const AtomicPair head = AtomicPairLoadConsistent(&group->head);
    if (IsScheduled(head))
        StartGroup(group, head, true, kQueueReference);
    else
        DropQueueReference(group);
}

bool JobQueue::RunJob(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->group;
    JobQueue* queue = group->queue.load(std::memory_order_relaxed);
    // Read before the count drops: once it does, another thread may complete
    // and recycle the group.
    const uint32_t kind = group->kind.load(std::memory_order_relaxed);
    const JobFunc combine = group->combine;
    void* const combineUserData = group->combineUserData;
    if (kind != kJobGroupMainThread)
        queue->m_PendingJobs.fetch_sub(1);
    if (queue->IsRealDependency(group->dependency))
        WaitForDependency(group->dependency, group->dependencyVersion);

    CallJob(job);

    uint32_t remaining = group->count.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if (combine != nullptr && (remaining & ~kQueueReference) == 1)
    {
        combine(combineUserData);
        remaining = group->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    else if ((remaining & ~kQueueReference) != 0)
    {
        RecycleJob(job);
        return false;
    }
    CompleteGroup(group);
    if (remaining == 0)
        RecycleGroup(group);
    RecycleJob(job);
    return true;
}

void JobQueue::WaitForDependency(JobGroup* dependency, uint64_t version)
{
    for (;;)
    {
        AtomicPair head = AtomicPairLoad(&dependency->head);
        if (head.counter != version - 1)
            head = AtomicPairLoadConsistent(&dependency->head);
        if (head.counter == version - 2 && head.pointer != 0)
        {
            StartGroup(dependency, head, true, 0);
            continue;
        }
        if (head.counter != version - 1)
            return;
        if (!RunOneReadyJob())
            YieldProcessor();
    }
}

void JobQueue::CompleteGroup(JobGroup* group)
{
    AtomicPair head = AtomicPairLoad(&group->head);
    while (!AtomicPairCompareExchange(&group->head, head, MakeHead(nullptr, (head.counter | 1) + 1)))
    {
    }
    // Continuations: waiters are woken, jobs of dependent groups become ready,
    // each on its own group's queue.
    JobInfo* chainFirst = nullptr;
    JobInfo* chainLast = nullptr;
    int32_t chainCount = 0;
    auto flushChain = [&]
    {
        if (chainFirst == nullptr)
            return;
        JobQueue* queue = QueueOf(chainFirst);
        queue->PushReady(chainFirst, chainLast, chainCount);
        queue->WakeWorkers(chainCount);
        chainFirst = nullptr;
        chainCount = 0;
    };
    for (JobInfo* job = HeadJob(head); job != nullptr;)
    {
        JobInfo* next = static_cast<JobInfo*>(job->Next());
        if (IsWaiter(job))
        {
            Semaphore* semaphore = static_cast<Semaphore*>(job->userData);
            RecycleJob(job);
            semaphore->Signal();
        }
        else
        {
            if (chainFirst != nullptr && QueueOf(job) != QueueOf(chainFirst))
                flushChain();
            if (chainFirst == nullptr)
                chainFirst = job;
            else
                chainLast->SetNext(job);
            chainLast = job;
            ++chainCount;
        }
        job = next;
    }
    flushChain();
}

bool JobQueue::RunOneReadyJob()
{
    JobInfo* job = static_cast<JobInfo*>(m_ReadyJobs->Pop());
    if (job == nullptr)
        return false;
    RunJob(job, 1);
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    if (RunOneReadyJob())
        return true;
    AtomicNode* carrier = m_QueuedGroups->Dequeue();
    if (carrier == nullptr)
        return false;
    StartGroupFromQueue(carrier);
    return true;
}

bool JobQueue::ExecuteOneMainThreadJob()
{
    AtomicNode* carrier = m_MainThreadGroups->Dequeue();
    if (carrier == nullptr)
        return false;
    // Checked once a group is found: a shutdown on another thread with nothing
    // left for the main thread is in order.
    KORVA_ASSERT_MAIN_THREAD();
    JobGroup* group = static_cast<JobGroup*>(carrier->GetData(0));
    group->holder = carrier;
    JobInfo* job = group->mainThreadJobs;
    group->mainThreadJobs = nullptr;
    // Every job of the group runs here, in order; the last one also drops the
    // queue's reference.
    while (job != nullptr)
    {
        JobInfo* next = static_cast<JobInfo*>(job->Next());
        RunJob(job, next == nullptr ? 1 + kQueueReference : 1);
        job = next;
    }
    return true;
}

bool JobQueue::IsGroupDone(const JobGroup* group, uint64_t version)
{
    if (group == nullptr)
        return true;
    const uint64_t current = AtomicPairLoadConsistent(&group->head).counter;
    return current != version - 2 && current != version - 1;
}

void JobQueue::WaitForJobGroup(JobGroup* group, uint64_t version, bool runMainThreadJobs)
{
    if (group == nullptr)
        return;
    const bool onMainThread = Thread::CurrentThreadIsMainThread();
    // A short wait is cheaper spun than slept: waking a sleeping thread costs
    // more than most jobs take.
    int32_t spinsLeft = kSpinsBeforeSleeping;
    for (;;)
    {
        // A version that reads as running is safe to act on even from a torn
        // read (every step below either only runs other work or is a checked
        // swap); anything else is decided on a consistent read.
        AtomicPair head = AtomicPairLoad(&group->head);
        if (head.counter != version - 1)
            head = AtomicPairLoadConsistent(&group->head);
        if (head.counter == version - 2 && head.pointer != 0)
        {
            // Not started yet: start it here and run its first job.
            if (StartGroup(group, head, true, 0))
                return;
            continue;
        }
        if (head.counter != version - 1)
            return;

        if (group->kind.load(std::memory_order_relaxed) == kJobGroupMainThread && onMainThread)
        {
            // Only this thread can run it.
            if (!ExecuteOneMainThreadJob() && !RunOneReadyJob())
                YieldProcessor();
            continue;
        }
        if (runMainThreadJobs && onMainThread && ExecuteOneMainThreadJob())
            continue;
        if (RunOneReadyJob())
            continue;
        if (t_IsJobWorker)
        {
            YieldProcessor();
            continue;
        }
        if (spinsLeft > 0)
        {
            --spinsLeft;
            for (int i = 0; i < kPausesPerSpin; ++i)
                YieldProcessor();
            continue;
        }
        // Sleep until the group's completion wakes us.
        Semaphore* semaphore = GetWaitSemaphore();
        JobInfo* waiter = AllocateJob();
        waiter->function.single = &WakeWaiter;
        waiter->userData = semaphore;
        waiter->index = 0;
        waiter->group = nullptr;
        waiter->SetNext(HeadJob(head));
        if (AtomicPairCompareExchange(&group->head, head, MakeHead(waiter, version - 1)))
            semaphore->WaitForSignal();
        else
            RecycleJob(waiter);
    }
}

void ReleaseCurrentThreadJobWaitSemaphore()
{
    void* semaphore = s_WaitSemaphoreKey.GetValue();
    if (semaphore == nullptr)
        return;
    s_WaitSemaphoreKey.SetValue(nullptr);
    DestroyWaitSemaphore(semaphore);
}
