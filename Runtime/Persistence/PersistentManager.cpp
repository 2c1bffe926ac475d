/*
 * Turns instance identifiers into objects read from serialized files and hands them to the main
 * thread. An object is first produced as an unread shell in the awaiting map, then filled from its
 * file, and leaves the map to be registered and awoken. References followed through
 * LoadObjectFromInstanceID produce shells without reading them, and ReadPendingObjects fills these
 * later, so reference cycles end. Where locks nest, the manager lock comes first, then the
 * integration lock, which guards the map, then the object-creation lock. The path registry at the
 * end gives every path the file index that all per-file tables share.
 */
#include "Runtime/Persistence/PersistentManager.h"

#include <algorithm>
#include <functional>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Allocator/LabelledHashAllocator.h"
#include "Runtime/Persistence/Internal/PersistentManagerLocks.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
constexpr int32_t kReadModePersistentManager = 1;

struct IntegerHash
{
    // Spreads each identifier over all 32 bits. The table's size is a power of two and it picks
    // slots by the low bits, so identifiers that differ mainly in their high bits would otherwise
    // collide. The multiplications wrap, which is defined for unsigned values.
    size_t operator()(int32_t value) const
    {
        uint32_t a = static_cast<uint32_t>(value);
        a ^= a >> 16;
        a *= 0x7feb352dU;
        a ^= a >> 15;
        a *= 0x846ca68bU;
        a ^= a >> 16;
        return a;
    }
};

PersistentManager* s_PersistentManager = nullptr;
} // namespace

// An entry passes through three states: a shell with both flags 0, a read under way with
// readRequested 1, and a finished read with both at 1. IntegrateObject accepts an entry in the
// last state alone.
struct PersistentManager::AwaitingEntry
{
    InstanceID instanceID = 0;
    Object* object = nullptr;
    // The transfer filled the object and its threaded awake ran.
    uint8_t readComplete = 0;
    // A read was started or finished; without it the entry is a produced shell.
    uint8_t readRequested = 0;
};

struct PersistentManager::AwaitingMap
    : google::dense_hash_map<InstanceID, AwaitingEntry, IntegerHash, std::equal_to<InstanceID>,
                             LabelledHashAllocator<std::pair<const InstanceID, AwaitingEntry>, MemLabel::Serialization>>
{
    AwaitingMap()
    {
        // dense_hash_map reserves one key for empty slots and one for erased ones, and needs them
        // set before the first insert and the first erase. No object in the map may therefore have
        // the identifier -1 or -2.
        set_empty_key(-1);
        set_deleted_key(-2);
    }
};

namespace
{
class ObjectCreationLockGuard
{
public:
    ObjectCreationLockGuard() { LockObjectCreation(); }
    ~ObjectCreationLockGuard() { UnlockObjectCreation(); }
    ObjectCreationLockGuard(const ObjectCreationLockGuard&) = delete;
    ObjectCreationLockGuard& operator=(const ObjectCreationLockGuard&) = delete;
};
} // namespace

void LoadProgress::Step()
{
    // Extra steps stop at total instead of running past it. With total 4 and scale 0.5 the first
    // step writes 1 * 0.5 / 4 = 0.125; a total of 0 writes 1 and avoids the division.
    current = std::min(current + 1.0f, total);
    if (output != nullptr)
        *output = total == 0.0f ? 1.0f : current * scale / total;
}

void LoadProgress::ObjectRead(Object* object) const
{
    for (const Callback& callback : callbacks)
        callback.function(object, callback.userData);
}

PersistentManager::PersistentManager()
    : m_Streams(MemLabel::DynamicArray), m_GlobalToLocal(MemLabel::Serialization), m_LocalToGlobal(MemLabel::Serialization),
      m_Remapper(KORVA_NEW(Remapper, MemLabel::Serialization)), m_PathRemaps(MemLabel::Serialization), m_CurrentLoadingFile(-1),
      m_CurrentWritingFile(-1), m_Awaiting(KORVA_NEW(AwaitingMap, MemLabel::Serialization))
{
    RegisterDefaultTypeConverters();
}

// The destructor lives with the closing of streams (PersistentManagerUnloading.cpp).

void PersistentManager::DestroyUnintegratedObjects()
{
    // A second call finds null and does nothing. The loading methods use the map without this
    // test, so none of them may run after this teardown.
    if (m_Awaiting == nullptr)
        return;
    {
        IntegrationLockGuard integration(*this);
        // Integrated objects have left the map, so what is freed here is what was produced but
        // never handed over.
        for (auto& entry : *m_Awaiting)
            DestructAndFreeObject(entry.second.object);
        m_Awaiting->clear();
    }
    KORVA_DELETE(m_Awaiting, MemLabel::Serialization);
    m_Awaiting = nullptr;
}

// The order check lives in OrderedMutex.
void PersistentManager::Lock()
{
    m_ManagerLock.Lock();
}

void PersistentManager::Unlock()
{
    m_ManagerLock.Unlock();
}

void PersistentManager::LockIntegration()
{
    m_IntegrationLock.Lock();
}

bool PersistentManager::TryLockIntegration()
{
    return m_IntegrationLock.TryLock();
}

void PersistentManager::UnlockIntegration()
{
    m_IntegrationLock.Unlock();
}

// The three tables grow together, so one file index is valid in all of them. Growing may move
// their elements: a StreamData reference obtained earlier must not be used after this.
void PersistentManager::AddStreamRecord()
{
    m_Streams.push_back(StreamData());
    m_GlobalToLocal.push_back(FileMap(MemLabel::Serialization));
    m_LocalToGlobal.push_back(FileMap(MemLabel::Serialization));
}

// Keeps the map sorted by key with one entry per key; an existing key gets the new value.
// MapFind's binary search relies on this order.
void PersistentManager::MapInsert(FileMap& map, int32_t key, int32_t value)
{
    FileMap::iterator it =
        std::lower_bound(map.begin(), map.end(), key, [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (it != map.end() && it->first == key)
    {
        it->second = value;
        return;
    }
    // Kept as an index because push_back may reallocate and leave the iterator dangling.
    const size_t position = static_cast<size_t>(it - map.begin());
    map.push_back(std::make_pair(key, value));
    // Moves the appended entry into its place: inserting 5 into 1, 4, 9 gives position 2, the
    // append makes 1, 4, 9, 5 and the rotation 1, 4, 5, 9.
    std::rotate(map.begin() + position, map.end() - 1, map.end());
}

// On a miss the value is left as the caller set it.
bool PersistentManager::MapFind(const FileMap& map, int32_t key, int32_t& value)
{
    FileMap::const_iterator it =
        std::lower_bound(map.begin(), map.end(), key, [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (it == map.end() || it->first != key)
        return false;
    value = it->second;
    return true;
}

// Identifier queries.

bool PersistentManager::InstanceIDToFileAndLocalID(InstanceID instanceID, SerializedObjectIdentifier& out)
{
    ManagerLockGuard lock(*this);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, out);
}

// The file need not be open: a new path gets an index, and the pair an identifier, on first
// request.
InstanceID PersistentManager::InstanceIDFromPathAndLocalID(const char* path, int64_t localID)
{
    ManagerLockGuard lock(*this);
    SerializedObjectIdentifier identifier;
    identifier.fileIndex = InsertPathName(path, true);
    identifier.localIdentifierInFile = localID;
    return m_Remapper->GetOrGenerateInstanceID(identifier);
}

// Maps a reference as stored in a file to an instance identifier; 0 is the null reference. Local
// file 0 is the referring file itself, higher numbers go through its table. If file 5 lists global
// file 9 as its second external, (2, 40) read from file 5 becomes object 40 of file 9. An
// unregistered number gives 0. No lock is taken here, so the caller holds the manager lock.
InstanceID PersistentManager::ResolveReference(int32_t referringFile, int32_t localFileID, int64_t pathID)
{
    if (pathID == 0 || referringFile < 0 || referringFile >= GetFileCount())
        return 0;
    SerializedObjectIdentifier identifier;
    identifier.localIdentifierInFile = pathID;
    if (localFileID == 0)
        identifier.fileIndex = referringFile;
    else if (!MapFind(m_LocalToGlobal[referringFile], localFileID, identifier.fileIndex))
        return 0;
    return m_Remapper->GetOrGenerateInstanceID(identifier);
}

// Outside a read the loading file is -1, and the result is 0.
void PersistentManager::ResolveLocalIDInLoadingFile(const FileIDAndPathID& reference, int32_t& outInstanceID)
{
    outInstanceID = ResolveReference(m_CurrentLoadingFile, reference.fileID, reference.pathID);
}

InstanceID PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& reference,
                                                                          int32_t fileIndex)
{
    ManagerLockGuard lock(*this);
    return ResolveReference(fileIndex, reference.localSerializedFileIndex, reference.localIdentifierInFile);
}

void PersistentManager::InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out)
{
    // Reset first, so that every early return below leaves a null reference.
    out = FileIDAndPathID();
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    const int32_t writing = m_CurrentWritingFile;
    if (writing < 0 || writing >= GetFileCount())
        return;
    int32_t localFileID = 0;
    // References within the file being written skip the table and keep 0. For another file, the
    // first reference to it adds an external entry and later ones find it here.
    if (identifier.fileIndex != writing && !MapFind(m_GlobalToLocal[writing], identifier.fileIndex, localFileID))
    {
        SerializedFile* file = m_Streams[writing].file;
        if (file == nullptr)
            return;
        FileIdentifier reference;
        reference.pathName = GetPathNameEngineString(identifier.fileIndex);
        file->AddExternalReference(reference);
        // The count after the append is the new entry's number, since numbering starts at 1: with
        // two externals present the new one gets 3. Both maps must learn it, or the same file
        // would be added again by the next reference.
        localFileID = static_cast<int32_t>(file->GetExternalRefs().size());
        MapInsert(m_GlobalToLocal[writing], identifier.fileIndex, localFileID);
        MapInsert(m_LocalToGlobal[writing], localFileID, identifier.fileIndex);
    }
    out.fileID = localFileID;
    out.pathID = identifier.localIdentifierInFile;
}

// Needs the list sorted, which DetachObjectFromFile maintains.
bool PersistentManager::IsDetached(const StreamData& stream, int64_t localID) const
{
    return stream.detached != nullptr && std::binary_search(stream.detached->begin(), stream.detached->end(), localID);
}

// The common gate before a read: null when the index is out of range, no file is open under it,
// the file lacks the object, or the object was detached. The caller holds the manager lock.
SerializedFile* PersistentManager::FindLoadableFile(int32_t fileIndex, int64_t localID)
{
    if (fileIndex < 0 || fileIndex >= GetFileCount())
        return nullptr;
    StreamData& stream = GetStreamData(fileIndex);
    if (stream.file == nullptr || !stream.file->HasObject(localID) || IsDetached(stream, localID))
        return nullptr;
    return stream.file;
}

const ClassRecord* PersistentManager::GetSerializedClass(InstanceID instanceID)
{
    ManagerLockGuard lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = FindLoadableFile(identifier.fileIndex, identifier.localIdentifierInFile);
    return file != nullptr ? file->GetClassRecord(identifier.localIdentifierInFile) : nullptr;
}

const ClassRecord* PersistentManager::GetSerializedClassByPath(const char* path, int64_t localID)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, true);
    SerializedFile* file = FindLoadableFile(fileIndex, localID);
    return file != nullptr ? file->GetClassRecord(localID) : nullptr;
}

bool PersistentManager::IsObjectAvailableOnDisk(int32_t instanceID)
{
    const ClassRecord* record = GetSerializedClass(instanceID);
    return record != nullptr && !record->isAbstract;
}

void PersistentManager::GetLoadableFileIDs(const char* path, dynamic_array<int64_t>& out)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, true);
    // Taken after InsertPathName, which may add a record and move the table.
    StreamData& stream = GetStreamData(fileIndex);
    if (stream.file == nullptr)
        return;
    // The caller's array may already hold entries, and only the appended part is filtered. With 3
    // entries present and 10, 11, 12 added, detaching 11 leaves 5.
    const size_t first = out.size();
    stream.file->ListProducibleObjects(out);
    if (stream.detached != nullptr && !stream.detached->empty())
    {
        int64_t* end = std::remove_if(out.begin() + first, out.end(), [&](int64_t id) { return IsDetached(stream, id); });
        out.resize(static_cast<size_t>(end - out.begin()));
    }
}

void PersistentManager::GetLoadableFileIDsAndClasses(const char* path, dynamic_array<int64_t>& outIDs,
                                                     dynamic_array<const ClassRecord*>& outClasses)
{
    ManagerLockGuard lock(*this);
    const size_t first = outIDs.size();
    GetLoadableFileIDs(path, outIDs);
    SerializedFile* file = GetStreamData(InsertPathName(path, true)).file;
    // One class is appended per new identifier, so the two arrays match by index only if they had
    // equal lengths on entry.
    for (size_t i = first; i < outIDs.size(); ++i)
        outClasses.push_back(file != nullptr ? file->GetClassRecord(outIDs[i]) : nullptr);
}

void PersistentManager::CollectInstanceIDsOfFile(const char* path, InstanceIDSet& out)
{
    ManagerLockGuard lock(*this);
    // Passes false so that a mere query does not register an unknown path.
    const int32_t fileIndex = InsertPathName(path, false);
    if (fileIndex != -1)
        m_Remapper->CollectLiveInstanceIDs(fileIndex, out);
}

bool PersistentManager::ForgetFileInstanceIDs(const char* path)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, false);
    if (fileIndex == -1)
        return false;
    m_Remapper->RemoveFile(fileIndex);
    return true;
}

// Cuts the tie between an object and its file. A live object that is not persistent is left alone.
// Mode 1 also records the local identifier as detached, so that FindLoadableFile and the listings
// stop offering it; any other mode just drops the identifier mapping and the persistent flag.
void PersistentManager::DetachObjectFromFile(int32_t instanceID, int32_t mode)
{
    ManagerLockGuard lock(*this);
    Object* alive;
    {
        ObjectCreationLockGuard creation;
        alive = Object::IDToPointer(instanceID);
    }
    if (alive != nullptr && !alive->IsPersistent())
        return;
    SerializedObjectIdentifier identifier;
    if (mode == 1 && m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) && identifier.fileIndex >= 0 &&
        identifier.fileIndex < GetFileCount())
    {
        StreamData& stream = GetStreamData(identifier.fileIndex);
        if (stream.file != nullptr)
        {
            if (stream.detached == nullptr)
                stream.detached = KORVA_NEW(dynamic_array<int64_t>, MemLabel::Serialization, MemLabel::Serialization);
            dynamic_array<int64_t>& list = *stream.detached;
            int64_t* at = std::lower_bound(list.begin(), list.end(), identifier.localIdentifierInFile);
            // Inserted at its sorted place and once only, as IsDetached searches the list by
            // halves.
            if (at == list.end() || *at != identifier.localIdentifierInFile)
            {
                const size_t position = static_cast<size_t>(at - list.begin());
                list.push_back(identifier.localIdentifierInFile);
                std::rotate(list.begin() + position, list.end() - 1, list.end());
            }
        }
    }
    // Has to follow the lookup above, which needs the mapping that is removed here.
    m_Remapper->RemoveInstanceID(instanceID);
    if (alive != nullptr)
        SetIsPersistent(alive, false);
}

void PersistentManager::RegisterExternalReferences(int32_t fileIndex)
{
    // Registering references appends records: no reference into the tables is
    // held across it.
    SerializedFile* file = m_Streams[fileIndex].file;
    if (file == nullptr)
        return;
    const bool isExternalStream = m_Streams[fileIndex].isExternalStream;
    const FileIdentifierArray& references = file->GetExternalRefs();
    for (size_t i = 0; i < references.size(); ++i)
    {
        int32_t global = -1;
        if (isExternalStream)
        {
            // A refused reference gets no entry, but the later ones keep their numbers because
            // these come from the position in the list. References through the refused one resolve
            // to 0.
            if (!AcceptStreamReference(references[i], global))
                continue;
        }
        else
        {
            global = InsertFileIdentifier(references[i], true);
        }
        const int32_t local = static_cast<int32_t>(i + 1);
        MapInsert(m_GlobalToLocal[fileIndex], global, local);
        MapInsert(m_LocalToGlobal[fileIndex], local, global);
    }
    // Entered last so that it overwrites: a file that lists itself among its externals still maps
    // to 0.
    MapInsert(m_GlobalToLocal[fileIndex], fileIndex, 0);
    MapInsert(m_LocalToGlobal[fileIndex], 0, fileIndex);
}

// Loading.

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localID, InstanceID instanceID)
{
    int32_t classID = -1;
    LocalSerializedObjectIdentifier script;
    MemoryLabel label = MemLabel::BaseObject;
    if (!file.GetProduceData(localID, classID, script, label))
        return nullptr;

    const ClassRecord* record = classID >= 0 ? FindClassByClassID(classID) : nullptr;
    // The object does not enter the identifier map as part of loading until integration, through
    // RegisterAll or IntegrateObject. Until then it is found through the awaiting map.
    Object* object = CreateObjectFromClassRecord(record, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        ErrorString(Format("Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build "
                           "even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                           classID));
        return nullptr;
    }

    ScriptBehaviourLoadHooks& scriptHooks = GetScriptBehaviourLoadHooks();
    if (script.localIdentifierInFile != 0 && scriptHooks.IsScriptBehaviourClass(*record))
    {
        // The managed fields must exist before the transfer reads them.
        const InstanceID scriptID = LocalSerializedObjectIdentifierToInstanceID(script, fileIndex);
        // The script may have been loaded in the same batch and not be integrated yet, so the
        // awaiting map is searched before the live objects.
        Object* scriptObject = nullptr;
        {
            IntegrationLockGuard integration(*this);
            AwaitingMap::iterator found = m_Awaiting->find(scriptID);
            if (found != m_Awaiting->end())
                scriptObject = found->second.object;
        }
        if (scriptObject == nullptr && scriptID != 0)
        {
            ObjectCreationLockGuard creation;
            scriptObject = Object::IDToPointer(scriptID);
        }
        const ClassRecord* scriptClass = scriptHooks.FindScriptClass();
        // The reference comes from file data and may name an object of another class. Such an
        // object is dropped, and so is any object when no script class is registered; the hook
        // still receives the identifier.
        if (scriptObject != nullptr && (scriptClass == nullptr || !scriptObject->GetClassRecord().IsDerivedFrom(*scriptClass)))
            scriptObject = nullptr;
        scriptHooks.PrepareForRead(*object, scriptID, scriptObject);
    }
    return object;
}

Object* PersistentManager::PreallocateObject(SerializedFile& file, int32_t fileIndex, int64_t localID, InstanceID instanceID,
                                             bool requested, bool* wasRequested)
{
    // Held from the search to the insert, so that two threads cannot produce two objects for one
    // identifier.
    IntegrationLockGuard integration(*this);
    AwaitingMap::iterator found = m_Awaiting->find(instanceID);
    // Reports the state before this call changes it. For a shell left by a reference it gives
    // false and the caller reads the object; a second request gets true and must not read it
    // again.
    if (wasRequested != nullptr)
        *wasRequested = found != m_Awaiting->end() && found->second.readRequested;
    if (found != m_Awaiting->end())
    {
        if (requested)
            found->second.readRequested = 1;
        return found->second.object;
    }
    Object* object = ProduceObject(file, fileIndex, localID, instanceID);
    if (object == nullptr)
        return nullptr;
    AwaitingEntry entry;
    entry.instanceID = instanceID;
    entry.object = object;
    entry.readRequested = requested ? 1 : 0;
    m_Awaiting->insert(std::make_pair(instanceID, entry));
    return object;
}

// Reads can nest, so the previous file is put back. If an object of file 3 causes a read from file
// 7, the loading file goes 3, 7, 3; without the restore, the remaining references of the first
// object would be resolved with the table of file 7.
void PersistentManager::ReadIntoObject(SerializedFile& file, int32_t fileIndex, int64_t localID, bool persistent, Object& object)
{
    const int32_t previous = m_CurrentLoadingFile;
    m_CurrentLoadingFile = fileIndex;
    file.ReadObject(localID, kReadModePersistentManager, persistent, nullptr, nullptr, object);
    m_CurrentLoadingFile = previous;
}

void PersistentManager::MarkObjectRead(InstanceID instanceID, Object& object)
{
    IntegrationLockGuard integration(*this);
    // Runs before readComplete is set and under the same lock, so IntegrateObject cannot awake the
    // object on the main thread before its threaded awake is done.
    object.AwakeAfterLoadThreaded();
    // Searched after the awake call, because an insert during that call could rehash the map and
    // invalidate an iterator.
    AwaitingMap::iterator found = m_Awaiting->find(instanceID);
    if (found != m_Awaiting->end())
        found->second.readComplete = 1;
}

bool PersistentManager::IsInPreallocatedBlock(InstanceID instanceID) const
{
    // A first identifier of 0 means that no block is active. Both ends belong to the block: with
    // 100 to 104, 104 is inside and 105 is not.
    return m_Remapper->GetBlockFirst() != 0 && instanceID >= m_Remapper->GetBlockFirst() && instanceID <= m_Remapper->GetBlockLast();
}

// Reads one object on the calling thread. An entry whose read was requested is returned as it
// stands, perhaps half filled, which ends recursion; a shell is filled now. Live objects are not
// searched, so the caller must know that the identifier has none.
Object* PersistentManager::LoadObjectNow(InstanceID instanceID, bool persistent)
{
    ManagerLockGuard lock(*this);
    {
        IntegrationLockGuard integration(*this);
        AwaitingMap::iterator found = m_Awaiting->find(instanceID);
        // It may still be being read further up this thread's stack.
        if (found != m_Awaiting->end() && found->second.readRequested)
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = FindLoadableFile(identifier.fileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    Object* object = PreallocateObject(*file, identifier.fileIndex, identifier.localIdentifierInFile, instanceID, true);
    if (object == nullptr)
        return nullptr;
    ReadIntoObject(*file, identifier.fileIndex, identifier.localIdentifierInFile, persistent, *object);
    MarkObjectRead(instanceID, *object);
    return object;
}

// Sets identifiers that need no new read to 0 in place, so positions still match parallel arrays.
// Shells are zeroed too; the callers' closing ReadPendingObjects fills them.
void PersistentManager::ClearLoadedAndAwaitingIDs(InstanceID* instanceIDs, int32_t count)
{
    {
        IntegrationLockGuard integration(*this);
        for (int32_t i = 0; i < count; ++i)
        {
            if (m_Awaiting->find(instanceIDs[i]) != m_Awaiting->end())
                instanceIDs[i] = 0;
        }
    }
    ObjectCreationLockGuard creation;
    ClearLoadedInstanceIDs(instanceIDs, count);
}

void PersistentManager::LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count, LoadProgress& progress)
{
    ManagerLockGuard lock(*this);
    // A copy, because the clearing below writes zeros and the caller's array is const.
    dynamic_array<InstanceID> list(MemLabel::TempAlloc);
    if (count > 0 && instanceIDs != nullptr)
        list.assign(instanceIDs, instanceIDs + count);
    ClearLoadedAndAwaitingIDs(list.data(), static_cast<int32_t>(list.size()));

    for (InstanceID instanceID : list)
    {
        // Counted before any skip, so that missing and already loaded objects advance the progress
        // as well.
        progress.Step();
        if (instanceID == 0)
            continue;
        SerializedObjectIdentifier identifier;
        if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
            continue;
        SerializedFile* file = FindLoadableFile(identifier.fileIndex, identifier.localIdentifierInFile);
        if (file == nullptr)
            continue;
        bool readAlready = false;
        Object* object = PreallocateObject(*file, identifier.fileIndex, identifier.localIdentifierInFile, instanceID, true, &readAlready);
        if (object == nullptr)
            continue;
        // A reference followed earlier in the batch may have read it already.
        if (!readAlready)
        {
            ReadIntoObject(*file, identifier.fileIndex, identifier.localIdentifierInFile, true, *object);
            MarkObjectRead(instanceID, *object);
        }
        progress.ObjectRead(object);
    }
    // Fills the shells that references in this batch produced. They count neither as steps nor for
    // the progress callbacks.
    ReadPendingObjects();
}

// Loads a whole file when count is -1, otherwise the listed local identifiers. Returns 1 if no
// file is open under the path and 0 otherwise, even when single objects could not be produced. The
// objects stay in the awaiting map for the caller to integrate.
int32_t PersistentManager::LoadFileCompletely(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<InstanceID>& instanceIDs,
                                              int32_t count, int32_t flags, LoadProgress& progress)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, true);
    SerializedFile* file = fileIndex != -1 ? GetStreamData(fileIndex).file : nullptr;
    if (file == nullptr)
        return 1;

    if (count == -1)
    {
        localIDs.clear();
        GetLoadableFileIDs(path, localIDs);
        progress.total += static_cast<float>(localIDs.size());
    }
    else
    {
        // Limits the list to its first count entries: of 5 identifiers, count 3 keeps 3 and count
        // 9 keeps 5. A negative count other than -1 keeps none.
        localIDs.resize(std::min(localIDs.size(), static_cast<size_t>(std::max(count, 0))));
    }
    instanceIDs.clear();
    instanceIDs.resize(localIDs.size());

    // The block covers the file's local identifiers 0..highest; identifiers
    // outside it (negative ones, or beyond a block shortened at the end of the
    // identifier space) are mapped one by one and stay persistent.
    const bool useBlock = (flags & kLoadFlagPreallocateBlock) != 0 && !localIDs.empty() &&
                          m_Remapper->PreallocateIDs(fileIndex, std::max<int64_t>(file->GetHighestID(), 0));
    // Runs after the block was reserved, so that identifiers it covers are taken from it.
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        SerializedObjectIdentifier identifier;
        identifier.fileIndex = fileIndex;
        identifier.localIdentifierInFile = localIDs[i];
        instanceIDs[i] = m_Remapper->GetOrGenerateInstanceID(identifier);
    }
    // The caller sees these zeros in instanceIDs: they mark objects that this call does not read
    // in its own loop.
    ClearLoadedAndAwaitingIDs(instanceIDs.data(), static_cast<int32_t>(instanceIDs.size()));

    const int32_t previous = m_CurrentLoadingFile;
    m_CurrentLoadingFile = fileIndex;
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        progress.Step();
        const InstanceID instanceID = instanceIDs[i];
        if (instanceID == 0)
            continue;
        bool readAlready = false;
        Object* object = PreallocateObject(*file, fileIndex, localIDs[i], instanceID, true, &readAlready);
        if (object == nullptr)
            continue;
        // A reference followed from an object before it may have read it already.
        if (!readAlready)
        {
            // Objects in the block are read as not persistent, all others as persistent.
            const bool inBlock = useBlock && IsInPreallocatedBlock(instanceID);
            file->ReadObject(localIDs[i], kReadModePersistentManager, !inBlock, nullptr, nullptr, *object);
            MarkObjectRead(instanceID, *object);
        }
        progress.ObjectRead(object);
    }
    m_CurrentLoadingFile = previous;

    ReadPendingObjects();
    // Waits for the pending reads, since these can reach ReadAwaitingObjectNow, which tests
    // identifiers against the block.
    if (useBlock)
        m_Remapper->ReleasePreallocatedIDs();
    return 0;
}

// Gives a reference something to point to without reading it: the live object, the awaiting one,
// or a new shell. If A refers to B and B to A, reading A just produces B, and the later read of B
// finds A in the map.
Object* PersistentManager::LoadObjectFromInstanceID(int32_t instanceID)
{
    // The manager lock first: this runs inside reads that hold it already, and
    // taking it after the integration lock would invert the order.
    ManagerLockGuard lock(*this);
    {
        IntegrationLockGuard integration(*this);
        {
            ObjectCreationLockGuard creation;
            if (Object* alive = Object::IDToPointer(instanceID))
                return alive;
        }
        AwaitingMap::iterator found = m_Awaiting->find(instanceID);
        if (found != m_Awaiting->end())
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = FindLoadableFile(identifier.fileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    return PreallocateObject(*file, identifier.fileIndex, identifier.localIdentifierInFile, instanceID, false);
}

// Fills a shell at once for a caller that cannot wait for the pending pass. Null means the
// identifier is not awaiting at all; an object whose read has begun is returned without a second
// read.
Object* PersistentManager::ReadAwaitingObjectNow(int32_t instanceID)
{
    ManagerLockGuard lock(*this);
    {
        IntegrationLockGuard integration(*this);
        AwaitingMap::iterator found = m_Awaiting->find(instanceID);
        if (found == m_Awaiting->end())
            return nullptr;
        if (found->second.readRequested)
            return found->second.object;
    }
    // Read as the batch would have read it: objects of a scene's preallocated block are not persistent.
    return LoadObjectNow(instanceID, !IsInPreallocatedBlock(instanceID));
}

// Works in rounds, since filling one shell can produce others. If B and C are pending and C refers
// to D, the first round reads B and C, the second reads D and the third finds nothing. Each round
// marks all its entries as requested, so the loop ends once no new shells appear.
void PersistentManager::ReadPendingObjects()
{
    ManagerLockGuard lock(*this);
    dynamic_array<InstanceID> pending(MemLabel::TempAlloc);
    for (;;)
    {
        pending.clear();
        pending.reserve(100);
        {
            IntegrationLockGuard integration(*this);
            // Identifiers are copied out first because the reads insert into the map, which would
            // invalidate this iteration.
            for (const auto& entry : *m_Awaiting)
            {
                if (!entry.second.readRequested)
                    pending.push_back(entry.first);
            }
        }
        if (pending.empty())
            return;
        for (InstanceID instanceID : pending)
        {
            if (LoadObjectNow(instanceID) != nullptr)
                continue;
            // A shell whose file can no longer deliver it keeps its defaults;
            // without this it would be collected again on every round.
            IntegrationLockGuard integration(*this);
            AwaitingMap::iterator found = m_Awaiting->find(instanceID);
            if (found != m_Awaiting->end())
            {
                found->second.readRequested = 1;
                found->second.readComplete = 1;
            }
        }
    }
}

// Moves the listed objects from the map to the queue. Zeros and repeated identifiers find no entry
// and are skipped. From here on the caller has to register and awake the objects.
void PersistentManager::TakeLoadedObjects(const InstanceID* instanceIDs, int32_t count, LoadedObjectQueue& queue)
{
    ManagerLockGuard lock(*this);
    IntegrationLockGuard integration(*this);
    queue.Reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32_t i = 0; i < count; ++i)
    {
        AwaitingMap::iterator found = m_Awaiting->find(instanceIDs[i]);
        if (found == m_Awaiting->end())
            continue;
        if (found->second.object != nullptr)
            queue.Add(found->second.object);
        m_Awaiting->erase(found);
    }
}

void PersistentManager::QueueObjectsForIntegration(IObjectIntegrationQueue& queue)
{
    ManagerLockGuard lock(*this);
    // Used for its type order alone. The entries stay in the awaiting map, and the identifiers
    // pushed below refer to them until each is integrated.
    LoadedObjectQueue sorted(MemLabel::TempAlloc);
    {
        IntegrationLockGuard integration(*this);
        for (const auto& entry : *m_Awaiting)
        {
            if (entry.second.object != nullptr)
                sorted.Add(entry.second.object);
        }
    }
    for (int b = 0; b < LoadedObjectQueue::kBucketCount; ++b)
    {
        for (const LoadedObjectQueue::Item& item : sorted.GetBucketItems(b))
            queue.Push(item.GetInstanceID());
    }
}

// Takes every entry without looking at its read flags, so ReadPendingObjects has to run first or
// unread shells would be awoken with default values.
void PersistentManager::TakeAllAwaitingObjects(LoadedObjectQueue& queue)
{
    IntegrationLockGuard integration(*this);
    queue.Reserve(m_Awaiting->size());
    for (const auto& entry : *m_Awaiting)
    {
        if (entry.second.object != nullptr)
            queue.Add(entry.second.object);
    }
    m_Awaiting->clear();
}

void PersistentManager::IntegrateAllAwaitingObjects()
{
    KORVA_ASSERT_MAIN_THREAD();
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    TakeAllAwaitingObjects(queue);
    // All objects are registered before the first awake call, so that one object's awake can reach
    // any other of the batch.
    queue.RegisterAll();
    queue.AwakeAllSortedByID();
}

// Awake calls may load further objects, so reading and integrating alternate until the map is
// empty. Both locks stay held, which keeps other threads from adding entries between the rounds;
// the methods called take them again, so the locks must allow that on one thread.
void PersistentManager::FinishPendingLoads()
{
    ManagerLockGuard lock(*this);
    IntegrationLockGuard integration(*this);
    while (!m_Awaiting->empty())
    {
        ReadPendingObjects();
        IntegrateAllAwaitingObjects();
    }
}

// Entered with the integration lock held and releases it on every path, so the caller must not
// unlock it again. An entry that is missing or not fully read stays untouched and gives null.
Object* PersistentManager::IntegrateObject(InstanceID instanceID)
{
    KORVA_ASSERT_MAIN_THREAD();
    AwaitingMap::iterator found = m_Awaiting->find(instanceID);
    if (found == m_Awaiting->end() || !found->second.readComplete)
    {
        UnlockIntegration();
        return nullptr;
    }
    Object* object = found->second.object;
    m_Awaiting->erase(found);
    if (object != nullptr)
        Object::RegisterInstanceIDLocked(object);
    // Released before the awake call, which may load objects and so take the manager lock; holding
    // the integration lock there would invert the order.
    UnlockIntegration();
    if (object != nullptr)
        object->AwakeAfterLoad(kDidLoadFromDisk);
    return object;
}

Object* PersistentManager::ReadObjectForPPtr(int32_t instanceID)
{
    KORVA_ASSERT_MAIN_THREAD();
    // No scoped guard, because IntegrateObject does the unlocking. This first attempt does without
    // the manager lock, so a finished object can be had while another thread is still loading.
    LockIntegration();
    if (Object* integrated = IntegrateObject(instanceID))
        return integrated;

    ManagerLockGuard lock(*this);
    // With the manager lock held, a file still marked as loading belongs to a read further up this
    // thread's own stack, since reads on other threads keep that lock until they restore the mark.
    if (m_CurrentLoadingFile != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# "
                    "classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObjectNow(instanceID);
    // Integrates everything that awaits, this object included, so the caller receives it
    // registered and awoken.
    if (object != nullptr)
        FinishPendingLoads();
    return object;
}

// Reads the stored data into the existing object, so pointers to it stay valid. It never enters
// the awaiting map, so both awake steps are called here directly. False means that the object has
// no identifier mapping or that its file cannot deliver it.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    KORVA_ASSERT_MAIN_THREAD();
    if (object == nullptr)
        return false;
    ManagerLockGuard lock(*this);
    const InstanceID instanceID = object->GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = FindLoadableFile(identifier.fileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    ReadIntoObject(*file, identifier.fileIndex, identifier.localIdentifierInFile, true, *object);
    {
        IntegrationLockGuard integration(*this);
        object->AwakeAfterLoadThreaded();
    }
    object->AwakeAfterLoad(kDidLoadFromDisk);
    // The new data may refer to objects that were not loaded; their shells are read and integrated
    // here.
    FinishPendingLoads();
    return true;
}

// Shells and objects still being read give null, so the result has its data and has been through
// the threaded awake.
Object* PersistentManager::FindObjectAwaitingIntegration(int32_t instanceID)
{
    IntegrationLockGuard integration(*this);
    AwaitingMap::iterator found = m_Awaiting->find(instanceID);
    return found != m_Awaiting->end() && found->second.readComplete ? found->second.object : nullptr;
}

size_t PersistentManager::GetAwaitingCount()
{
    IntegrationLockGuard integration(*this);
    return m_Awaiting->size();
}

int32_t PersistentManager::LoadFileCompletelyByPath(const char* path)
{
    ManagerLockGuard lock(*this);
    dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
    dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
    LoadProgress progress;
    // Flags 0 asks for no identifier block, so the objects read in the file's own loop are
    // persistent.
    const int32_t result = LoadFileCompletely(path, localIDs, instanceIDs, -1, 0, progress);
    if (result == 0)
        FinishPendingLoads();
    return result;
}

// The path registry.

struct PathNamePersistentManager::PathMap : std::map<EngineString, int32_t, std::less<EngineString>,
                                                     stl_allocator<std::pair<const EngineString, int32_t>, MemLabel::Serialization>>
{
};

PathNamePersistentManager::PathNamePersistentManager()
    : m_PathToIndex(KORVA_NEW(PathMap, MemLabel::Serialization)), m_Paths(MemLabel::Serialization)
{
}

PathNamePersistentManager::~PathNamePersistentManager()
{
    // The base destructor runs after this one, when the registry is already gone, so it must not
    // look up paths.
    KORVA_DELETE(m_PathToIndex, MemLabel::Serialization);
    m_PathToIndex = nullptr;
    m_Paths.clear();
}

int32_t PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& identifier, bool create)
{
    return InsertPathName(identifier.pathName.c_str(), create);
}

// Paths that differ only in ASCII case share an index: after "Data/A" gets 4, "data/a" returns 4
// as well, and m_Paths keeps the first spelling. Null counts as an empty path. Without create, an
// unknown path gives -1.
int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    ManagerLockGuard lock(*this);
    EngineString folded(path != nullptr ? path : "");
    for (char& c : folded)
        c = ToLowerASCII(c);
    PathMap::const_iterator found = m_PathToIndex->find(folded);
    if (found != m_PathToIndex->end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = static_cast<int32_t>(m_Paths.size());
    m_PathToIndex->emplace(folded, index);
    m_Paths.push_back(EngineString(path != nullptr ? path : ""));
    // Belongs to the same step as the append to m_Paths: the index just given out must be valid in
    // the stream tables too.
    AddStreamRecord();
    return index;
}

// The reference may be invalidated when a later InsertPathName grows m_Paths;
// GetPathNameEngineString returns a value instead.
const EngineString& PathNamePersistentManager::GetPathName(int32_t fileIndex) const
{
    return m_Paths[static_cast<size_t>(fileIndex)];
}

EngineString PathNamePersistentManager::GetPathNameEngineString(int32_t fileIndex) const
{
    return m_Paths[static_cast<size_t>(fileIndex)];
}

// The process's instance.

PersistentManager& GetPersistentManager()
{
    // Valid between CreatePersistentManager and DestroyPersistentManager; GetPersistentManagerPtr
    // returns null outside that span.
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

PersistentManager* CreatePersistentManager()
{
    if (s_PersistentManager == nullptr)
    {
        s_PersistentManager = KORVA_NEW(PathNamePersistentManager, MemLabel::Manager);
        SetIPersistentManager(s_PersistentManager);
    }
    return s_PersistentManager;
}

void DestroyPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    // Withdrawn before the deletion, so that nothing reaches a half-destroyed manager through the
    // interface.
    SetIPersistentManager(nullptr);
    KORVA_DELETE(s_PersistentManager, MemLabel::Manager);
    s_PersistentManager = nullptr;
    // Comes after the manager, whose destructor still has streams to close.
    DestroyAsyncReadManager();
}
