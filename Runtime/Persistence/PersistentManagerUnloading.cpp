// Closing serialized files one by one or all unused ones, and the manager's end.

#include "Runtime/Persistence/PersistentManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Persistence/Internal/PersistentManagerLocks.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/TypeConverters.h"

void PersistentManager::CloseStreamData(int32_t fileIndex, bool freeDetached)
{
    StreamData& stream = m_Streams[static_cast<size_t>(fileIndex)];
    if (freeDetached && stream.detached != nullptr)
    {
        KORVA_DELETE(stream.detached, MemLabel::Serialization);
        stream.detached = nullptr;
    }
    if (stream.file != nullptr)
        stream.file->Release();
    stream.file = nullptr;
    stream.isExternalStream = false;
    // The instance identifiers of the file stay mapped; reopening fills the
    // reference maps again.
    m_GlobalToLocal[static_cast<size_t>(fileIndex)].clear();
    m_LocalToGlobal[static_cast<size_t>(fileIndex)].clear();
}

void PersistentManager::UnloadStream(const char* path, bool freeDetached)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, false);
    if (fileIndex == -1 || m_Streams[static_cast<size_t>(fileIndex)].file == nullptr)
        return;
    CloseStreamData(fileIndex, freeDetached);
    OrderedMutex::AutoLock streams(m_StreamsLock);
    m_LoadedStreams.erase(EngineString(path));
}

void PersistentManager::UnloadUnusedStreams()
{
    ManagerLockGuard lock(*this);
    int closed = 0;
    int kept = 0;
    for (int32_t fileIndex = 0; fileIndex < GetFileCount(); ++fileIndex)
    {
        const StreamData& stream = m_Streams[static_cast<size_t>(fileIndex)];
        if (stream.file == nullptr)
            continue;
        // A file with destroyed objects must keep its detached list, which lives
        // with the open file; external streams are closed by their owners.
        if (stream.isExternalStream || (stream.detached != nullptr && !stream.detached->empty()))
        {
            ++kept;
            continue;
        }
        CloseStreamData(fileIndex, true);
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

PersistentManager::~PersistentManager()
{
    {
        ManagerLockGuard lock(*this);
        for (int32_t fileIndex = 0; fileIndex < GetFileCount(); ++fileIndex)
            CloseStreamData(fileIndex, true);
        KORVA_DELETE(m_Remapper, MemLabel::Serialization);
        m_Remapper = nullptr;
        ClearTypeConverters();
    }
    // Objects still awaiting integration were never registered: nothing else
    // can free them.
    DestroyUnintegratedObjects();
    {
        OrderedMutex::AutoLock streams(m_StreamsLock);
        m_LoadedStreams.clear();
    }
}
