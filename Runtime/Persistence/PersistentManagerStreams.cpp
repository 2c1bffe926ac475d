// Opening serialized files on demand, files registered under a name, redirects
// and load error texts.

#include "Runtime/Persistence/PersistentManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Persistence/Internal/PersistentManagerLocks.h"
#include "Runtime/Persistence/ResourceImage.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
const char* const kBuiltinResourceNames[] = {"library/korva default resources", "library/korva editor resources"};

bool IsBuiltinResourceName(const char* path)
{
    for (const char* name : kBuiltinResourceNames)
    {
        if (StrICmp(path, name) == 0)
            return true;
    }
    return false;
}

// A path that could leave the place its stream came from: absolute, or with a
// ".." part (either separator).
bool IsEscapingPath(const char* path)
{
    if (path[0] == '/' || path[0] == '\\' || path[0] == '~' || IsAbsolutePath(path))
        return true;
    const char* part = path;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == '\0')
        {
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
                return true;
            if (*p == '\0')
                return false;
            part = p + 1;
        }
    }
}

// A file of a loaded asset bundle ("archive:/<folder>/<node>"). Only streams are
// opened under the prefix, so naming one registers nothing a load from disk
// could be handed.
bool IsBundleFilePath(const char* path)
{
    constexpr size_t kPrefixLength = sizeof("archive:/") - 1;
    return strncmp(path, "archive:/", kPrefixLength) == 0 && !IsEscapingPath(path + kPrefixLength);
}
} // namespace

const EngineString* PersistentManager::FindPathRemap(const char* path) const
{
    const PathRemap* it = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path,
                                           [](const PathRemap& entry, const char* key) { return StrICmp(entry.first.c_str(), key) < 0; });
    if (it == m_PathRemaps.end() || StrICmp(it->first.c_str(), path) != 0)
        return nullptr;
    return &it->second;
}

StreamData& PersistentManager::GetStreamData(int32_t fileIndex)
{
    StreamData& stream = m_Streams[static_cast<size_t>(fileIndex)];
    if (stream.file != nullptr)
        return stream;
    const EngineString path = GetPathName(fileIndex);
    if (path.empty())
        return stream;

    const EngineString* remap = FindPathRemap(path.c_str());
    // A name that only an external stream's reference brought in is opened by
    // LoadExternalStream or through a redirect, never from disk.
    if (remap == nullptr && stream.origin == StreamData::kOriginStreamReference)
        return stream;
    const EngineString resolved = remap != nullptr ? *remap : PathToAbsolute(path.c_str());
    if (!IsFileCreated(resolved.c_str()))
        return stream;

    const uint32_t openFlags = IsBuiltinResourceName(path.c_str()) ? static_cast<uint32_t>(SerializedFile::kOpenFlagBuiltinResources) : 0u;
    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    ResourceImageGroup images;
    for (int kind = 0; kind < ResourceImage::kKindCount; ++kind)
    {
        if (kind == ResourceImage::kStreamedDataKind)
            continue;
        const EngineString imagePath = AppendPathNameExtension(resolved, ResourceImage::kExtensions[kind]);
        if (!IsFileCreated(imagePath.c_str()))
            continue;
        ResourceImage* image = KORVA_NEW(ResourceImage, MemLabel::File);
        image->Load(imagePath.c_str());
        images.resourceImages[kind] = image;
    }

    const int32_t result = file->Open(resolved.c_str(), &images, kReadCacheSize, openFlags, 0, SerializedFile::kWholeFile);
    stream.loadError = result;
    if (result != 0)
    {
        file->Release();
        stream.file = nullptr;
        return stream;
    }
    stream.file = file;
    RegisterExternalReferences(fileIndex);
    return m_Streams[static_cast<size_t>(fileIndex)];
}

SerializedFile* PersistentManager::GetSerializedFile(const char* path)
{
    ManagerLockGuard lock(*this);
    return GetStreamData(InsertPathName(path, true)).file;
}

bool PersistentManager::IsStreamOpen(const char* path)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, false);
    return fileIndex != -1 && m_Streams[static_cast<size_t>(fileIndex)].file != nullptr;
}

bool PersistentManager::IsStreamLoaded(const char* path)
{
    OrderedMutex::AutoLock streams(m_StreamsLock);
    return m_LoadedStreams.find(EngineString(path)) != m_LoadedStreams.end();
}

int32_t PersistentManager::LoadExternalStream(const char* name, const char* realPath, uint32_t openFlags, uint32_t fileOffset, int64_t size)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(name, true);
    StreamData& stream = m_Streams[static_cast<size_t>(fileIndex)];
    if (stream.file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return 0;
    }
    if (!IsFileCreated(realPath))
        return 0;

    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    ResourceImageGroup images;
    const int32_t result = file->Open(realPath, &images, kReadCacheSize, openFlags, fileOffset, size);
    stream.loadError = result;
    if (result != 0)
    {
        file->Release();
        stream.file = nullptr;
        return 0;
    }
    stream.file = file;
    stream.isExternalStream = true;
    stream.origin = StreamData::kOriginExternalStream;
    RegisterExternalReferences(fileIndex);
    {
        OrderedMutex::AutoLock streams(m_StreamsLock);
        m_LoadedStreams.insert(EngineString(name));
    }
    return 1;
}

bool PersistentManager::AcceptStreamReference(const FileIdentifier& reference, int32_t& outFileIndex)
{
    // A stream comes from outside the player's own data: its references may
    // name other streams (those of other bundles among them) and the built-in
    // redirects, nothing on disk.
    const char* path = reference.pathName.c_str();
    outFileIndex = -1;
    if (FindPathRemap(path) != nullptr)
    {
        outFileIndex = InsertPathName(path, true);
        return true;
    }
    if (!IsEscapingPath(path) || IsBundleFilePath(path))
    {
        const int32_t known = InsertPathName(path, false);
        if (known == -1)
        {
            outFileIndex = InsertPathName(path, true);
            m_Streams[static_cast<size_t>(outFileIndex)].origin = StreamData::kOriginStreamReference;
            return true;
        }
        if (m_Streams[static_cast<size_t>(known)].origin != StreamData::kOriginDisk)
        {
            outFileIndex = known;
            return true;
        }
    }
    ErrorString(Format("The external reference '%s' of a stream names no stream; references through it resolve to none.", path));
    return false;
}

void PersistentManager::SetPathRemap(const char* path, const char* replacement)
{
    ManagerLockGuard lock(*this);
    PathRemap* it = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path,
                                     [](const PathRemap& entry, const char* key) { return StrICmp(entry.first.c_str(), key) < 0; });
    const bool exists = it != m_PathRemaps.end() && StrICmp(it->first.c_str(), path) == 0;
    if (replacement == nullptr || replacement[0] == '\0')
    {
        if (exists)
        {
            std::rotate(it, it + 1, m_PathRemaps.end());
            m_PathRemaps.pop_back();
        }
        return;
    }
    if (exists)
        return;
    const size_t position = static_cast<size_t>(it - m_PathRemaps.begin());
    m_PathRemaps.push_back(PathRemap(EngineString(path), EngineString(replacement)));
    std::rotate(m_PathRemaps.begin() + position, m_PathRemaps.end() - 1, m_PathRemaps.end());
}

EngineString PersistentManager::GetLoadErrorMessage(const char* path)
{
    ManagerLockGuard lock(*this);
    const int32_t fileIndex = InsertPathName(path, true);
    switch (m_Streams[static_cast<size_t>(fileIndex)].loadError)
    {
    case 1:
        return Format("Failed to load '%s' because its serialized file version is higher than what this version of Korva supports.", path);
    case -1:
        return Format("Unknown error occurred while loading '%s'.", path);
    default:
        return EngineString();
    }
}

void RegisterBuiltinResourceFiles(const char* dataFolder)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("library/korva default resources",
                         AppendPathName(dataFolder != nullptr ? dataFolder : "", "Data/korva default resources").c_str());
    manager.SetPathRemap(ToLower(EngineString("Resources/korva_builtin_extra")).c_str(), "Resources/korva_builtin_extra");
}
