/*
 * Turns a bundle archive into a registered AssetBundle. OpenArchive opens the reader and checks
 * its checksum; IntegrateMainThread then mounts the archive, loads its serialized files as
 * streams, checks their compatibility and finds or creates the bundle object. The operation owns
 * the archive and the cache path until FindOrCreateBundle hands both to the bundle. Failures are
 * recorded through SetResult, where the first one wins, and a step that fails after mounting must
 * unload the streams and unmount the archive.
 */
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"

#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr uint64_t kCRCBufferSize = 32768;
// Streams of bundle files are opened with this flag.
constexpr uint32_t kBundleStreamOpenFlags = 256;

// A node path that would leave the bundle's mount folder or that the mount
// path cannot carry: absolute, with a "." or ".." component, "\" or ":".
bool IsUnsafeNodePath(const EngineString& path)
{
    if (!path.empty() && path[0] == '/')
        return true;
    if (path.find('\\') != EngineString::npos || path.find(':') != EngineString::npos)
        return true;
    // Whole components are compared, so "a/../b" is refused while "a..b" passes.
    for (const EngineString& component : SplitPathNameComponents(path.c_str(), path.size(), '/'))
    {
        if (component == "." || component == "..")
            return true;
    }
    return false;
}

// Holds the manager's lock for a scope but lets it go early. Unlock may be called more than once:
// the flag keeps the destructor from unlocking a second time.
struct ManagerLockScope
{
    explicit ManagerLockScope(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~ManagerLockScope() { Unlock(); }
    void Unlock()
    {
        if (m_Locked)
            m_Manager.Unlock();
        m_Locked = false;
    }
    PersistentManager& m_Manager;
    bool m_Locked = true;
};

// Null when the file passes; else the failure's message format.
const char* CheckFileCompatibility(const SerializedFile& file)
{
    // A file that carries type trees passes without any hash being compared.
    if (file.HasTypeTrees())
        return nullptr;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const SerializedType& type : file.GetTypes())
    {
        const bool script = type.classID == ClassID::kMonoBehaviour;
        // Without build settings this stays the default hash, so a type passes only if its stored
        // hash is the default one too.
        Hash128 expected;
        if (settings != nullptr)
            expected = script ? settings->GetScriptHash(type.scriptID) : settings->GetRuntimeClassHash(type.classRecord);
        if (expected == type.oldTypeHash)
            continue;
        return script ? "The AssetBundle '%s' could not be loaded because it references scripts that are not compatible with the currently "
                        "loaded ones. Rebuild the AssetBundle to fix this error."
                      : "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild "
                        "the AssetBundle to fix this error.";
    }
    return nullptr;
}

// After a load that failed midway the list also names files that were never opened.
void UnloadStreams(PersistentManager& manager, const std::vector<EngineString>& files)
{
    for (const EngineString& file : files)
        manager.UnloadStream(file.c_str(), true);
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* name) : m_Name(name != nullptr ? name : "")
{
    AddRef();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // Once a bundle has taken over, the archive pointer is null and the path empty, so only what
    // never reached a bundle is given back here.
    ReleaseArchive();
    ReleaseAssetBundleDataFolder(m_CachePath, m_CachePathIsCacheFolder != 0);
}

void AssetBundleLoadFromAsyncOperation::ReleaseArchive()
{
    if (m_Archive == nullptr)
        return;
    m_Archive->Release();
    m_Archive = nullptr;
}

void AssetBundleLoadFromAsyncOperation::SetCachePath(const char* path, bool isCacheFolder)
{
    m_CachePath = path != nullptr ? path : "";
    m_CachePathIsCacheFolder = isCacheFolder ? 1 : 0;
}

// Keeps the first result and ignores later ones: a read failure followed by a cancellation stays a
// read failure. kResultNone is never stored. A null message selects the standard text for the
// code.
void AssetBundleLoadFromAsyncOperation::SetResult(uint32_t code, const char* message)
{
    if (code == kResultNone)
        return;
    // The code becomes visible before its message is stored. GetErrorMessage takes the same mutex,
    // so a thread that has seen the code waits there until the text is complete.
    OrderedMutex::AutoLock lock(m_Mutex);
    uint32_t none = kResultNone;
    if (!m_Result.compare_exchange_strong(none, code, std::memory_order_seq_cst))
        return;
    m_ResultMessage = message != nullptr ? EngineString(message) : GetResultMessage(code);
}

// Each format takes the bundle's name as its one argument, so a new text needs exactly one "%s".
// Codes without a case of their own get the internal error text.
EngineString AssetBundleLoadFromAsyncOperation::GetResultMessage(uint32_t code) const
{
    const char* format = nullptr;
    switch (code)
    {
    case kResultNone:
        return EngineString();
    case kResultCancelled:
        format = "Cancelled loading AssetBundle '%s'.";
        break;
    case kResultInvalidCRC:
        format = "AssetBundle '%s' has invalid crc!";
        break;
    case kResultCacheFailed:
        format = "Failed to initialize cache for the AssetBundle '%s'.";
        break;
    case kResultNotAnAssetBundle:
        format = "The '%s' file is not a valid AssetBundle.";
        break;
    case kResultNoSerializedData:
        format = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        break;
    case kResultIncompatible:
        format = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.";
        break;
    case kResultFilesAlreadyLoaded:
        format = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.";
        break;
    case kResultReadFailed:
        format = "Failed to read data for the AssetBundle '%s'.";
        break;
    case kResultDecompressFailed:
        format = "Failed to decompress data for the AssetBundle '%s'.";
        break;
    default:
        format = "The AssetBundle '%s' can't be loaded because of internal error.";
        break;
    }
    return Format(format, m_Name.c_str());
}

EngineString AssetBundleLoadFromAsyncOperation::GetErrorMessage()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return m_ResultMessage;
}

// Returns 0 when the archive is open and kept, -1 when it cannot be opened or fails the checksum,
// and 1 when its directory is not known or it has streamed compressed blocks. The archive is
// released in both other cases. Only the checksum failure sets a result here.
int AssetBundleLoadFromAsyncOperation::OpenArchive(const char* path, uint64_t startOffset)
{
    ReleaseArchive();
    m_Archive = new ArchiveStorageReader();
    if (m_Archive->Initialize(path, startOffset) != 0)
    {
        ReleaseArchive();
        return -1;
    }
    if (!m_Archive->IsDirectoryKnown() || m_Archive->HasStreamedCompressedBlocks())
    {
        ReleaseArchive();
        return 1;
    }
    if (!CheckCRC())
    {
        ReleaseArchive();
        return -1;
    }
    // Reopened on demand by the first read.
    m_Archive->ReleaseFile();
    return 0;
}

bool AssetBundleLoadFromAsyncOperation::CheckCRC()
{
    if (m_Archive == nullptr)
        return false;
    // An expected value of 0 means that no check was asked for.
    if (m_ExpectedCRC == 0)
        return true;
    // The checksum runs over the uncompressed data, so the same content gives the same value
    // however its blocks are compressed.
    uint64_t total = 0;
    for (const ArchiveBlockInfo& block : m_Archive->GetBlocksInfo().m_Blocks)
        total += block.m_UncompressedSize;

    dynamic_array<uint8_t> buffer(MemLabel::TempAlloc);
    buffer.resize(kCRCBufferSize);
    uint32_t crc = CRC32Begin();
    // A use of its own: the archive may have released its file after opening.
    const bool opened = m_Archive->OpenFile();
    for (uint64_t position = 0; opened && position < total;)
    {
        // The last piece is cut to what remains: a total of 70000 is read as 32768, 32768 and 4464
        // bytes.
        const uint64_t wanted = std::min<uint64_t>(kCRCBufferSize, total - position);
        uint64_t got = 0;
        // A read that succeeds with no bytes would repeat forever, so it ends the loop like a
        // failed one. The checksum of the part read so far then goes to the comparison.
        if (!m_Archive->Read(position, wanted, buffer.data(), &got) || got == 0)
            break;
        crc = UpdateCRC32(crc, buffer.data(), static_cast<size_t>(got));
        position += got;
    }
    m_Archive->ReleaseFile();
    crc = CRC32End(crc);
    if (crc == m_ExpectedCRC)
        return true;
    SetResult(kResultInvalidCRC, Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", m_ExpectedCRC,
                                        crc, m_Name.c_str())
                                     .c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::CheckNodePaths()
{
    for (const ArchiveNode& node : m_Archive->GetNodes())
    {
        if (IsUnsafeNodePath(node.m_Path))
            return false;
    }
    return true;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (IntegrateArchive())
        return;
    // A cancelled load ends silently; other failures are logged with their stored message.
    const uint32_t result = GetResult();
    if (result != kResultNone && result != kResultCancelled)
        ErrorString(GetErrorMessage());
}

// Returns true only when a bundle was registered. The checks that need no clean-up come first,
// then mounting and loading, where each failure has to be undone.
bool AssetBundleLoadFromAsyncOperation::IntegrateArchive()
{
    // A result set earlier, such as a cancellation, ends the load before anything is mounted.
    if (GetResult() != kResultNone)
    {
        ReleaseArchive();
        return false;
    }
    if (m_Archive == nullptr)
        return false;
    // Node paths become mount paths and stream names: a bundle is outside input.
    if (!CheckNodePaths())
    {
        SetResult(kResultNotAnAssetBundle);
        ReleaseArchive();
        return false;
    }
    const ArchiveNodeList& nodes = m_Archive->GetNodes();
    // The first node names the mount folder for the whole archive, so the paths of all its files
    // depend on the node order.
    const EngineString firstNode = nodes.empty() ? EngineString() : nodes[0].m_Path;
    m_Archive->SetMountFolder(GetArchiveFolderName(firstNode).c_str());
    const EngineString mountPath = GetArchiveMountPath(firstNode);
    std::vector<EngineString> files;
    for (const ArchiveNode& node : nodes)
    {
        // Only serialized files become streams. Other nodes are merely reachable through the
        // mounted archive.
        if ((node.m_Flags & kArchiveNodeFlagSerializedFile) != 0)
            files.push_back(AppendPathName(mountPath, node.m_Path));
    }
    if (files.empty())
    {
        SetResult(kResultNoSerializedData);
        return false;
    }

    PersistentManager& manager = GetPersistentManager();
    // Held from the test for open streams until all files are loaded, so that no other thread can
    // open one of the same names in between.
    ManagerLockScope lock(manager);
    for (const EngineString& file : files)
    {
        // All names are tested before the first load. Failing later would run the clean-up, which
        // unloads by name and would close the streams of the bundle already loaded.
        if (manager.IsStreamOpen(file.c_str()))
        {
            lock.Unlock();
            SetResult(kResultFilesAlreadyLoaded);
            return false;
        }
    }
    AssetBundleFileSystem& fileSystem = *GetAssetBundleFileSystem();
    // Comes before the loads because the stream paths lie inside this archive.
    fileSystem.MountArchive(m_Archive);
    // Undoes a partial load. The streams are unloaded before the archive they read from is
    // unmounted, and the archive itself stays with the operation for its destructor. A null
    // message gives the standard text.
    const auto fail = [&](const char* message)
    {
        lock.Unlock();
        SetResult(kResultIncompatible, message);
        UnloadStreams(manager, files);
        fileSystem.UnmountArchive(m_Archive);
        return false;
    };
    for (const EngineString& file : files)
    {
        if (manager.LoadExternalStream(file.c_str(), file.c_str(), kBundleStreamOpenFlags, 0, -1) == 0)
            return fail(nullptr);
    }
    if (m_CompatibilityChecks)
    {
        for (const EngineString& file : files)
        {
            // A stream without a serialized file is not checked and does not fail the load.
            const SerializedFile* serialized = manager.GetSerializedFile(file.c_str());
            const char* failure = serialized != nullptr ? CheckFileCompatibility(*serialized) : nullptr;
            // The formatted text is a temporary that lives until fail returns, and SetResult has
            // copied it by then.
            if (failure != nullptr)
                return fail(Format(failure, m_Name.c_str()).c_str());
        }
    }
    lock.Unlock();
    return FindOrCreateBundle(files);
}

// Needs at least one file, which the caller has ensured, and the manager's lock already released.
bool AssetBundleLoadFromAsyncOperation::FindOrCreateBundle(const std::vector<EngineString>& files)
{
    const EngineString& firstFile = files[0];
    PersistentManager& manager = GetPersistentManager();
    const ClassRecord& bundleClass = AssetBundle::GetClassRecordStatic();
    AssetBundle* bundle = nullptr;
    // The bundle object is looked for in the first file under local ID 1, then 2. The stored class
    // is tested before the object is fetched, so an object of another class is passed over. The
    // first fitting ID ends the search even if its object cannot be had.
    for (int64_t localID : {int64_t(1), int64_t(2)})
    {
        const ClassRecord* stored = manager.GetSerializedClassByPath(firstFile.c_str(), localID);
        if (stored == nullptr || !stored->IsDerivedFrom(bundleClass))
            continue;
        Object* object = DereferenceInstanceID(manager.InstanceIDFromPathAndLocalID(firstFile.c_str(), localID));
        if (object != nullptr && object->IsDerivedFrom(bundleClass))
            bundle = static_cast<AssetBundle*>(object);
        break;
    }
    if (bundle == nullptr)
    {
        // No bundle object was found, so an empty one stands in for it. Its compatibility value is
        // set to 0, which means that it is refused further down when compatibility checks are on.
        Object* made = CreateObjectFromClassRecord(&bundleClass, 0, MemLabel::BaseObject, kCreateObjectDefault);
        if (made == nullptr)
        {
            SetResult(kResultIncompatible);
            UnloadStreams(manager, files);
            GetAssetBundleFileSystem()->UnmountArchive(m_Archive);
            return false;
        }
        bundle = static_cast<AssetBundle*>(made);
        bundle->ResetToDefaults();
        bundle->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        bundle->m_RuntimeCompatibility = 0;
    }

    // The operation's reference moves to the bundle without a new one being added, so the pointer
    // must be cleared or the archive would be released twice. The cache path is cleared for the
    // same reason.
    bundle->m_Archive = m_Archive;
    m_Archive = nullptr;
    bundle->m_CachePath = m_CachePath;
    bundle->m_CachePathIsCacheFolder = m_CachePathIsCacheFolder;
    m_CachePath.clear();

    if (m_CompatibilityChecks && bundle->m_RuntimeCompatibility == 0)
    {
        SetResult(kResultIncompatible,
                  Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of "
                         "the Korva runtime. Rebuild the AssetBundle to fix this error.",
                         m_Name.c_str())
                      .c_str());
        // The bundle owns the archive by now, so this failure is undone by unloading the bundle
        // and not by the steps used above.
        UnloadAssetBundle(bundle, true);
        return false;
    }
    // Registered before the ID is published, so a thread that reads the new ID finds the bundle
    // already known to the manager.
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    m_BundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}
