#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/Remapper.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/LockOrder.h"

class LoadedObjectQueue;
class SerializedFile;
struct FileIdentifier;
struct LocalSerializedObjectIdentifier;

// One file index's record in the stream table.
struct StreamData
{
    // Where the file index came from, which decides where it may be opened from.
    enum Origin : uint8_t
    {
        // Registered by the engine's own code or by a file read from disk.
        kOriginDisk = 0,
        // Named only by an external reference of a file opened as an external
        // stream: such a name is opened by LoadExternalStream or through a
        // redirect, never from disk.
        kOriginStreamReference = 1,
        // Registered by LoadExternalStream.
        kOriginExternalStream = 2,
    };

    // Owned; null while the file is not open or failed to open.
    SerializedFile* file = nullptr;
    // Local identifiers (sorted) of destroyed objects that must not be read
    // again; null until first needed. Label Serialization.
    dynamic_array<int64_t>* detached = nullptr;
    // The result of the last opening: 0 none, 1 too new, -1 unreadable.
    int32_t loadError = 0;
    // Opened by LoadExternalStream: kept by UnloadUnusedStreams.
    bool isExternalStream = false;
    Origin origin = kOriginDisk;
};

// The progress record of a load operation. The output (when set) receives
// current × scale ÷ total after each listed object, 1 when the total is 0.
struct LoadProgress
{
    struct Callback
    {
        void (*function)(Object* object, void* userData);
        void* userData;
    };

    float* output = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float current = 0.0f;
    // Run on the loading thread right after each object is read.
    dynamic_array<Callback> callbacks;

    void Step();
    void ObjectRead(Object* object) const;
};

// A load operation's queue of objects to integrate on the main thread; the load
// operations implement it. Push is called on the loading thread.
class IObjectIntegrationQueue
{
public:
    virtual ~IObjectIntegrationQueue() = default;
    virtual void Push(InstanceID instanceID) = 0;
};

// Knows every serialized file the process has heard of (by file index), which
// of them are open, and which instance identifier stands for which object of
// which file; loads objects from them on the loading thread and integrates them
// on the main thread.
//
// Locks, always taken in the engine's lock order (Runtime/Threads/LockRanks.inc,
// where these four come first; each is recursive):
//   1. m_ManagerLock     - path registry, stream table, per-file maps, remapper,
//                          path remap table, current loading and writing file;
//   2. m_IntegrationLock - the awaiting-integration map;
//   3. the object-creation lock of the object model (Object.h), briefly;
//   4. m_StreamsLock     - only the loaded-streams set, nothing taken inside it.
// The main thread's per-frame integration only tries the integration lock and
// never waits for the loading thread. Debug builds check the order on every
// acquisition and stop the process on a lock taken against it.
class PersistentManager : public IPersistentManager
{
public:
    using InstanceIDSet = std::set<InstanceID, std::less<InstanceID>, stl_allocator<InstanceID, MemLabel::Serialization>>;

    // Load flag of LoadFileCompletely: map the file's identifiers as one block.
    static constexpr int32_t kLoadFlagPreallocateBlock = 1;
    static constexpr uint64_t kReadCacheSize = 7168;

    PersistentManager();
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Path registry.
    virtual int32_t InsertFileIdentifier(const FileIdentifier& identifier, bool create) = 0;
    // The path's file index; with create, a new one for an unknown path, else -1.
    virtual int32_t InsertPathName(const char* path, bool create) = 0;
    // The path as first registered; the index must be valid.
    virtual const EngineString& GetPathName(int32_t fileIndex) const = 0;
    virtual EngineString GetPathNameEngineString(int32_t fileIndex) const = 0;
    int32_t GetFileCount() const { return static_cast<int32_t>(m_Streams.size()); }

    // Identifier queries (manager lock).
    bool InstanceIDToFileAndLocalID(InstanceID instanceID, SerializedObjectIdentifier& out);
    InstanceID InstanceIDFromPathAndLocalID(const char* path, int64_t localID);
    // Translation of a stored reference read from the current loading file and
    // for writing into the current writing file; the caller holds the manager
    // lock (the read or write that calls them does).
    void ResolveLocalIDInLoadingFile(const FileIDAndPathID& reference, int32_t& outInstanceID) override;
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override;
    // The same translation with the given file as the referring file.
    InstanceID LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& reference, int32_t fileIndex);
    const ClassRecord* GetSerializedClass(InstanceID instanceID);
    const ClassRecord* GetSerializedClassByPath(const char* path, int64_t localID);
    bool IsObjectAvailableOnDisk(int32_t instanceID) override;
    void GetLoadableFileIDs(const char* path, dynamic_array<int64_t>& out);
    void GetLoadableFileIDsAndClasses(const char* path, dynamic_array<int64_t>& outIDs, dynamic_array<const ClassRecord*>& outClasses);
    void CollectInstanceIDsOfFile(const char* path, InstanceIDSet& out);
    bool ForgetFileInstanceIDs(const char* path);
    void DetachObjectFromFile(int32_t instanceID, int32_t mode) override;
    // The file that can deliver the object, opened on demand; null when it is not
    // open, does not list the identifier or has it detached. Manager lock held.
    SerializedFile* FindLoadableFile(int32_t fileIndex, int64_t localID);
    // Fills the file's reference maps after it was opened. Manager lock held.
    void RegisterExternalReferences(int32_t fileIndex);

    // The file whose objects are being written; -1 for none. Manager lock held.
    void SetCurrentWritingFile(int32_t fileIndex) { m_CurrentWritingFile = fileIndex; }
    int32_t GetCurrentWritingFile() const { return m_CurrentWritingFile; }
    int32_t GetCurrentLoadingFile() const { return m_CurrentLoadingFile; }

    void Lock();
    void Unlock();
    void LockIntegration();
    bool TryLockIntegration();
    void UnlockIntegration();

    // Loading thread (each takes the manager lock).
    void LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count, LoadProgress& progress);
    // Reads the listed local identifiers (count -1: every loadable object of the
    // file, filling both arrays) into the awaiting map. 0 on success, 1 when the
    // file cannot be opened.
    int32_t LoadFileCompletely(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<InstanceID>& instanceIDs, int32_t count,
                               int32_t flags, LoadProgress& progress);
    Object* LoadObjectFromInstanceID(int32_t instanceID) override;
    Object* ReadAwaitingObjectNow(int32_t instanceID) override;
    void TakeLoadedObjects(const InstanceID* instanceIDs, int32_t count, LoadedObjectQueue& queue);
    void QueueObjectsForIntegration(IObjectIntegrationQueue& queue);

    // Main thread.
    // Integrates one awaiting object whose read is complete. The caller holds the
    // integration lock; it is released on return in every case.
    Object* IntegrateObject(InstanceID instanceID);
    Object* ReadObjectForPPtr(int32_t instanceID) override;
    bool ReloadFromDisk(Object* object) override;
    Object* FindObjectAwaitingIntegration(int32_t instanceID) override;
    // Reads every object of the file and integrates everything at once.
    int32_t LoadFileCompletelyByPath(const char* path);
    size_t GetAwaitingCount();

    // Streams (see PersistentManagerStreams.cpp).
    // The record, opened on demand. Manager lock held.
    StreamData& GetStreamData(int32_t fileIndex);
    SerializedFile* GetSerializedFile(const char* path);
    bool IsStreamOpen(const char* path);
    bool IsStreamLoaded(const char* path);
    int32_t LoadExternalStream(const char* name, const char* realPath, uint32_t openFlags, uint32_t fileOffset, int64_t size);
    void UnloadStream(const char* path, bool freeDetached);
    void UnloadUnusedStreams();
    // An empty replacement removes the redirect; an existing one is kept.
    void SetPathRemap(const char* path, const char* replacement);
    EngineString GetLoadErrorMessage(const char* path);

protected:
    // Appends the stream record and the two empty maps of a new file index.
    void AddStreamRecord();

private:
    struct AwaitingEntry;
    struct AwaitingMap;
    // Sorted (key, value) pairs searched by bisection.
    using FileMap = dynamic_array<std::pair<int32_t, int32_t>>;
    using PathRemap = std::pair<EngineString, EngineString>;
    using StreamNameSet = std::set<EngineString, std::less<EngineString>, stl_allocator<EngineString, MemLabel::Serialization>>;

    static void MapInsert(FileMap& map, int32_t key, int32_t value);
    static bool MapFind(const FileMap& map, int32_t key, int32_t& value);

    InstanceID ResolveReference(int32_t referringFile, int32_t localFileID, int64_t pathID);
    bool IsDetached(const StreamData& stream, int64_t localID) const;
    const EngineString* FindPathRemap(const char* path) const;
    bool AcceptStreamReference(const FileIdentifier& reference, int32_t& outFileIndex);
    void CloseStreamData(int32_t fileIndex, bool freeDetached);

    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localID, InstanceID instanceID);
    Object* PreallocateObject(SerializedFile& file, int32_t fileIndex, int64_t localID, InstanceID instanceID, bool requested,
                              bool* wasRequested = nullptr);
    void ReadIntoObject(SerializedFile& file, int32_t fileIndex, int64_t localID, bool persistent, Object& object);
    void MarkObjectRead(InstanceID instanceID, Object& object);
    Object* LoadObjectNow(InstanceID instanceID, bool persistent = true);
    bool IsInPreallocatedBlock(InstanceID instanceID) const;
    void ClearLoadedAndAwaitingIDs(InstanceID* instanceIDs, int32_t count);
    void ReadPendingObjects();
    void TakeAllAwaitingObjects(LoadedObjectQueue& queue);
    void IntegrateAllAwaitingObjects();
    void FinishPendingLoads();
    void DestroyUnintegratedObjects();

    dynamic_array<StreamData> m_Streams;
    dynamic_array<FileMap> m_GlobalToLocal;
    dynamic_array<FileMap> m_LocalToGlobal;
    Remapper* m_Remapper;
    // Sorted without regard to ASCII case.
    dynamic_array<PathRemap> m_PathRemaps;
    int32_t m_CurrentLoadingFile;
    int32_t m_CurrentWritingFile;
    StreamNameSet m_LoadedStreams;
    OrderedMutex m_ManagerLock{LockRank::kManager};
    OrderedMutex m_IntegrationLock{LockRank::kIntegration};
    OrderedMutex m_StreamsLock{LockRank::kStreams};
    AwaitingMap* m_Awaiting;
};

// The path registry: file indices by path without regard to ASCII case, each
// path kept as it was first registered.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    int32_t InsertFileIdentifier(const FileIdentifier& identifier, bool create) override;
    int32_t InsertPathName(const char* path, bool create) override;
    const EngineString& GetPathName(int32_t fileIndex) const override;
    EngineString GetPathNameEngineString(int32_t fileIndex) const override;

private:
    struct PathMap;

    PathMap* m_PathToIndex;
    dynamic_array<EngineString> m_Paths;
};

// The process's persistent manager; null before CreatePersistentManager.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
PersistentManager* CreatePersistentManager();
void DestroyPersistentManager();
// The start-up redirects of the built-in resource files: the default resources
// to dataFolder + "/Data/korva default resources", the extra resources to
// themselves.
void RegisterBuiltinResourceFiles(const char* dataFolder);
