#include "Runtime/Serialize/AsyncReadManager.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Thread.h"

AsyncReadCommand::AsyncReadCommand()
    : m_Buffer(nullptr), m_Size(0), m_Offset(0), m_Status(kAsyncReadCreated), m_Kind(kAsyncReadBytes), m_Waiting(false)
{
}

namespace
{
constexpr int kCachedFileCount = 5;

// Guards the manager pointer, the queue, the shutdown flag and every command's
// status and waiting flag. It is process-wide rather than the manager's own so
// that a waiter woken by the shutdown, or a request racing with it, never touches
// a manager that is being freed. Held only for those changes, never during file
// access, and never while another lock is taken.
OrderedMutex s_Mutex(LockRank::kAsyncRead);

class AsyncReadManager
{
public:
    AsyncReadManager();
    // Call with s_Mutex not held, after BeginShutdown and with s_Manager cleared.
    ~AsyncReadManager();

    // s_Mutex held.
    void Queue(AsyncReadCommand& command);
    void BeginShutdown() { m_ShuttingDown = true; }
    bool IsShuttingDown() const { return m_ShuttingDown; }

private:
    struct CachedFile
    {
        File m_File;
        EngineString m_Path; // empty when the slot is free
        int32_t m_Stamp = 0; // use-counter value of the last use, 0 when free
    };

    static void* ThreadEntry(void* self);
    void Run();
    void Serve(AsyncReadCommand& command);
    File* OpenCachedFile(const EngineString& path);
    void CloseCachedFile(CachedFile& slot);

    // Under s_Mutex.
    dynamic_array<AsyncReadCommand*> m_Queue;
    bool m_ShuttingDown;

    Thread m_Thread;
    // One unit per request (and one to wake the worker for the shutdown).
    Semaphore m_Work;

    // The worker's own: the drained queue and the open files.
    dynamic_array<AsyncReadCommand*> m_Serving;
    CachedFile m_Files[kCachedFileCount];
    int32_t m_UseCounter;
};

// Under s_Mutex.
AsyncReadManager* s_Manager = nullptr;

// s_Mutex held. The waiting flag is read before the status is published: once the
// status leaves "in progress" the owner may destroy the command. A registered
// waiter cannot return before the signal, and it takes s_Mutex afterwards.
void Complete(AsyncReadCommand& command, int32_t status)
{
    const bool waiting = command.m_Waiting;
    command.m_Status.store(status, std::memory_order_release);
    if (waiting)
        command.m_Completion.Signal();
}

void CompleteLocked(AsyncReadCommand& command, int32_t status)
{
    OrderedMutex::AutoLock lock(s_Mutex);
    Complete(command, status);
}

AsyncReadManager::AsyncReadManager() : m_Queue(MemLabel::DynamicArray), m_ShuttingDown(false), m_Serving(MemLabel::File), m_UseCounter(0)
{
    m_Queue.reserve(16);
    m_Serving.reserve(16);
    m_Thread.SetName("AsyncReadManager");
    // Without a worker nothing would ever complete, so every request fails at once.
    if (!m_Thread.Run(&AsyncReadManager::ThreadEntry, this))
        m_ShuttingDown = true;
}

AsyncReadManager::~AsyncReadManager()
{
    m_Thread.SignalQuit();
    m_Work.Signal();
    m_Thread.WaitForExit();

    for (CachedFile& slot : m_Files)
        CloseCachedFile(slot);

    // Whatever arrived after the worker's last round is failed, so no waiter is
    // left blocked on a command nobody will serve.
    OrderedMutex::AutoLock lock(s_Mutex);
    for (AsyncReadCommand* command : m_Queue)
        Complete(*command, kAsyncReadFailed);
    m_Queue.clear();
}

void AsyncReadManager::Queue(AsyncReadCommand& command)
{
    command.m_Status.store(kAsyncReadInProgress, std::memory_order_release);
    m_Queue.push_back(&command);
    m_Work.Signal();
}

void* AsyncReadManager::ThreadEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->Run();
    return nullptr;
}

void AsyncReadManager::Run()
{
    while (!m_Thread.IsQuitSignaled())
    {
        m_Work.WaitForSignal();
        {
            // Once the shutdown began, what is queued stays for the shutdown to fail.
            OrderedMutex::AutoLock lock(s_Mutex);
            if (m_ShuttingDown)
                continue;
            m_Serving.assign(m_Queue.begin(), m_Queue.end());
            m_Queue.clear();
        }
        for (AsyncReadCommand* command : m_Serving)
            Serve(*command);
        m_Serving.clear();
    }
}

void AsyncReadManager::Serve(AsyncReadCommand& command)
{
    switch (command.m_Kind)
    {
    case kAsyncReadCloseAllFiles:
        for (CachedFile& slot : m_Files)
            CloseCachedFile(slot);
        CompleteLocked(command, kAsyncReadDone);
        break;
    case kAsyncReadCloseFile:
        for (CachedFile& slot : m_Files)
        {
            if (slot.m_Stamp != 0 && slot.m_Path == command.m_Path)
                CloseCachedFile(slot);
        }
        CompleteLocked(command, kAsyncReadDone);
        break;
    case kAsyncReadBytes:
    {
        File* file = OpenCachedFile(command.m_Path);
        const bool read = file != nullptr && file->Read(command.m_Offset, command.m_Buffer, command.m_Size) == command.m_Size;
        CompleteLocked(command, read ? kAsyncReadDone : kAsyncReadFailed);
        break;
    }
    default:
        CompleteLocked(command, kAsyncReadFailed);
        break;
    }
}

File* AsyncReadManager::OpenCachedFile(const EngineString& path)
{
    ++m_UseCounter;
    CachedFile* victim = &m_Files[0];
    for (CachedFile& slot : m_Files)
    {
        if (slot.m_Stamp != 0 && slot.m_Path == path)
        {
            slot.m_Stamp = m_UseCounter;
            return &slot.m_File;
        }
        // The smallest stamp goes; of equal stamps the lowest slot.
        if (slot.m_Stamp < victim->m_Stamp)
            victim = &slot;
    }

    CloseCachedFile(*victim);
    if (!victim->m_File.Open(path.c_str(), 0))
    {
        ErrorString(Format("Could not open file %s for read", path.c_str()));
        return nullptr;
    }
    victim->m_Path = path;
    victim->m_Stamp = m_UseCounter;
    return &victim->m_File;
}

void AsyncReadManager::CloseCachedFile(CachedFile& slot)
{
    if (slot.m_File.IsOpen())
        slot.m_File.Close();
    slot.m_Path.clear();
    slot.m_Stamp = 0;
}
} // namespace

void CreateAsyncReadManager()
{
    OrderedMutex::AutoLock lock(s_Mutex);
    if (s_Manager == nullptr)
        s_Manager = KORVA_NEW(AsyncReadManager, MemLabel::File);
}

void DestroyAsyncReadManager()
{
    AsyncReadManager* manager;
    {
        // From here on requests fail at once and nothing reaches the manager but
        // its own worker and this shutdown.
        OrderedMutex::AutoLock lock(s_Mutex);
        manager = s_Manager;
        s_Manager = nullptr;
        if (manager == nullptr)
            return;
        manager->BeginShutdown();
    }
    KORVA_DELETE(manager, MemLabel::File);
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    OrderedMutex::AutoLock lock(s_Mutex);
    if (s_Manager == nullptr || s_Manager->IsShuttingDown())
    {
        // No worker will ever serve it.
        Complete(command, kAsyncReadFailed);
        return;
    }
    s_Manager->Queue(command);
}

void AsyncReadWaitForRequest(AsyncReadCommand& command)
{
    if (command.GetStatus() != kAsyncReadInProgress)
        return;
    {
        OrderedMutex::AutoLock lock(s_Mutex);
        if (command.GetStatus() != kAsyncReadInProgress)
            return;
        command.m_Waiting = true;
    }
    command.m_Completion.WaitForSignal();
    OrderedMutex::AutoLock lock(s_Mutex);
    command.m_Waiting = false;
}

void AsyncReadCloseFile(const char* path)
{
    AsyncReadCommand command;
    command.m_Path = path;
    command.m_Kind = kAsyncReadCloseFile;
    AsyncReadRequest(command);
    AsyncReadWaitForRequest(command);
}
