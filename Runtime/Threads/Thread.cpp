/*
 * Runs one system thread per object and maps the engine's five priorities and fractional sleeps
 * onto pthread scheduling and nanosleep. Run fills in the record, creates the thread on
 * EntryWrapper and then, from the owner's side, reads the priority the system gave it.
 * EntryWrapper brackets the entry function with the set-up and clean-up of the thread's temporary
 * allocator. Owner and thread share the record: m_Running and m_QuitRequested cross between them
 * as atomics, while m_HasThread tells the owner whether a handle is still to be joined.
 */
#include "Runtime/Threads/Thread.h"

#include <cstring>
#include <ctime>

#include "Platform/libSystem/ThreadScheduling.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Internal/ThreadMath.h"

namespace
{
// Until the start-up records one, the thread that ran the static initialisers
// counts as the main thread.
pthread_t s_MainThreadID = pthread_self();
} // namespace

namespace ThreadMath
{
// Intermediate levels lie halfway between the creation priority and the limit on that side. With
// minimum 15, creation 31 and maximum 47, below normal gives 15 + 16 / 2 = 23 and above normal 31
// + 16 / 2 = 39. The lowest level and any value outside the enum both take the default branch, so
// 7 gives the minimum, not the maximum.
int32_t TargetSchedulingPriority(int32_t priority, int32_t atCreation, int32_t minimum, int32_t maximum)
{
    switch (priority)
    {
    case Thread::kBelowNormalPriority:
        return minimum + (atCreation - minimum) / 2;
    case Thread::kNormalPriority:
        return atCreation;
    case Thread::kAboveNormalPriority:
        return atCreation + (maximum - atCreation) / 2;
    case Thread::kHighestPriority:
        return maximum;
    default:
        return minimum;
    }
}

SleepInterval SleepIntervalFromSeconds(double seconds)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here.
    if (!(seconds > 0.0))
        return SleepInterval{0, 0};
    // Infinity is caught here too, before the casts below, where converting it to an integer would
    // be undefined.
    if (seconds >= 2147483647.0)
        return SleepInterval{2147483647, 0};
    const int64_t whole = static_cast<int64_t>(static_cast<float>(seconds));
    // The float may round up past the value (0.99999999 becomes 1.0f).
    const int64_t seconds64 = static_cast<double>(whole) > seconds ? whole - 1 : whole;
    const double fraction = seconds - static_cast<double>(seconds64);
    // The cast drops anything below a microsecond: 1.5 gives 1 second and 500000 microseconds,
    // returned as 500000000 nanoseconds.
    const int64_t microseconds = static_cast<int64_t>(fraction * 1000000.0);
    return SleepInterval{seconds64, microseconds * 1000};
}
} // namespace ThreadMath

Thread::Thread()
    : m_Thread(), m_HasThread(false), m_PriorityAtCreation(0), m_AffinityMask(-1), m_UserData(nullptr), m_Entry(nullptr), m_Running(false),
      m_QuitRequested(false), m_Priority(kNormalPriority), m_TempAllocatorSize(kDefaultTempAllocatorSize), m_Name(nullptr)
{
}

Thread::~Thread()
{
    if (m_Name != nullptr)
        FreeWithLabel(m_Name, MemLabel::Thread);
}

void Thread::SetName(const char* name)
{
    if (m_Name != nullptr)
        FreeWithLabel(m_Name, MemLabel::Thread);
    // Cleared before the copy, so a null argument or a failed allocation leaves the thread unnamed
    // instead of pointing at freed memory.
    m_Name = nullptr;
    if (name == nullptr)
        return;
    const size_t length = strlen(name);
    m_Name = static_cast<char*>(KORVA_MALLOC(MemLabel::Thread, length + 1));
    if (m_Name != nullptr)
        memcpy(m_Name, name, length + 1);
}

bool Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t affinityMask)
{
    m_QuitRequested.store(false);
    m_Entry = entry;
    m_UserData = userData;
    // Set before pthread_create: a short entry function can finish and store false before that
    // call returns, and a later store of true would hide its end.
    m_Running.store(true);
    m_AffinityMask = affinityMask;

    pthread_attr_t attributes;
    pthread_attr_t* attributesToUse = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        attributesToUse = &attributes;
    }
    const int result = pthread_create(&m_Thread, attributesToUse, &Thread::EntryWrapper, this);
    if (attributesToUse != nullptr)
        pthread_attr_destroy(attributesToUse);
    if (result != 0)
    {
        m_HasThread = false;
        m_Running.store(false);
        LogMessage(Format("Thread '%s' could not be started: error %d", m_Name != nullptr ? m_Name : "", result), 0, "", __LINE__,
                   kLogModeError);
        return false;
    }
    m_HasThread = true;

    SystemThreadScheduling scheduling;
    GetSystemThreadScheduling(m_Thread, scheduling);
    // Taken before ApplyPriority can change it, since this is the value a return to normal
    // priority restores.
    m_PriorityAtCreation = scheduling.priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    return true;
}

void* Thread::EntryWrapper(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    GetMemoryManager().ThreadInitialize(thread->m_TempAllocatorSize);
    // The affinity mask is not applied on this platform.
    if (thread->m_Name != nullptr)
        SetCurrentSystemThreadName(thread->m_Name);
    void* result = thread->m_Entry(thread->m_UserData);
    // The owner may reuse the record once it sees this; nothing of it is touched
    // afterwards.
    thread->m_Running.store(false);
    // Runs after the running flag has dropped, so a false IsRunning means that the entry function
    // has returned, not that the thread is gone; the join waits for this as well.
    GetMemoryManager().ThreadCleanup();
    return result;
}

void Thread::ApplyPriority()
{
    SystemThreadScheduling scheduling;
    if (!GetSystemThreadScheduling(m_Thread, scheduling))
        return;
    const int32_t target = ThreadMath::TargetSchedulingPriority(m_Priority, m_PriorityAtCreation, scheduling.minimum, scheduling.maximum);
    if (target != scheduling.priority)
        SetSystemThreadPriority(m_Thread, scheduling.policy, target);
}

void Thread::SetPriority(int32_t priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    // Without a running thread the value is only stored, and the next Run applies it.
    if (m_Running.load() && m_HasThread)
        ApplyPriority();
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (signalQuit && m_Running.load())
        m_QuitRequested.store(true);
    if (m_HasThread && pthread_equal(pthread_self(), m_Thread) != 0)
        LogMessage(Format("***Thread '%s' tried to join itself!***", m_Name != nullptr ? m_Name : ""), 0, "", __LINE__, kLogModeError);
    if (m_HasThread)
    {
        const int result = pthread_join(m_Thread, nullptr);
        if (result != 0)
            LogMessage(Format("Error joining threads: %d", result), 0, "", __LINE__, kLogModeError);
        // A handle may be joined only once; clearing this makes a second WaitForExit skip the
        // join.
        m_HasThread = false;
    }
    m_Running.store(false);
}

bool Thread::IsCurrentThread() const
{
    // The flag is tested first because m_Thread names no live thread before Run or after the join.
    return m_HasThread && pthread_equal(pthread_self(), m_Thread) != 0;
}

Thread::ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}
void Thread::InitMainThreadID()
{
    // A plain variable with no lock, so it must be recorded before other threads ask for it.
    s_MainThreadID = pthread_self();
}
Thread::ThreadID Thread::GetMainThreadID()
{
    return s_MainThreadID;
}
bool Thread::CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), s_MainThreadID) != 0;
}
bool Thread::EqualsCurrentThreadID(ThreadID id)
{
    return pthread_equal(pthread_self(), id) != 0;
}

void Thread::Sleep(double seconds)
{
    const ThreadMath::SleepInterval interval = ThreadMath::SleepIntervalFromSeconds(seconds);
    timespec request;
    request.tv_sec = static_cast<time_t>(interval.seconds);
    request.tv_nsec = static_cast<long>(interval.nanoseconds);
    nanosleep(&request, nullptr);
}

bool IsMainThreadCheckBypassed()
{
    return false;
}
