#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
// ReadObject runs the transfers its users register there.
#include "Runtime/Serialize/ObjectTransfers.h"

class CacheReaderBase;
class Object;
class ResourceImage;
class SerializedMetadataCursor;
class TypeTree;
struct ClassRecord;

// The resource images that belong to a serialized file, indexed by kind (0
// "resG", 1 "res", 2 streamed data); null where absent. The serialized file that
// adopts a group owns its images.
struct ResourceImageGroup
{
    static constexpr int kCount = 3;
    ResourceImage* resourceImages[kCount] = {nullptr, nullptr, nullptr};
};

// One open serialized file: its parsed metadata, a cache reader over its bytes
// and its resource images. Made under label Serialization (KORVA_NEW) with a
// reference count of 1; Release frees it. The persistent manager opens it, asks
// which objects it holds and reads them one at a time, under its manager lock;
// the cache reader is never shared between concurrent reads.
//
// Files come from outside: every size, count and offset in them is checked
// against the bytes that are really there before anything is allocated or read.
class SerializedFile
{
public:
    // Open flags the file interprets itself; the others pass through to the
    // transfer flags of every object read.
    enum OpenFlags : uint32_t
    {
        kOpenFlagAlwaysSet = 0x100,
        kOpenFlagSwapBytes = 0x200,
        // No engine version check, and objects read get hide flags 0x3F.
        kOpenFlagBuiltinResources = 0x1000000,
    };

    static constexpr uint64_t kDefaultCacheSize = 7168;
    static constexpr int64_t kWholeFile = -1;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path (a FileCacherRead with the cache size, a multiple
    // of 4) and reads its header and metadata; a file is opened once. The
    // serialized file starts at fileOffset inside it and has size bytes from
    // there (kWholeFile: the rest of the file). Adopts the images of the group
    // (which may be null). Returns a HeaderResult: 0 success, 1 too new, -1
    // invalid.
    int32_t Open(const char* path, ResourceImageGroup* resourceImages, uint64_t cacheSize, uint32_t openFlags, uint32_t fileOffset = 0,
                 int64_t size = kWholeFile);
    // The same over a block source that the file adopts (label File), for bytes
    // that are already in memory.
    int32_t Open(CacheReaderBase* adoptedSource, ResourceImageGroup* resourceImages, uint32_t openFlags, uint32_t fileOffset = 0,
                 int64_t size = kWholeFile);

    // Atomically drops a reference; the last one destroys and frees the file.
    void Release();

    // Validates the header and reads the metadata; a HeaderResult.
    int32_t ReadHeader();

    bool HasObject(int64_t pathID) const;
    // The class record of a listed object's type; null when its class is not
    // registered (or the object is not listed).
    const ClassRecord* GetClassRecord(int64_t pathID) const;
    // False when not listed; else the type's class, its script reference ((-1, 0)
    // when it has none) and the label for objects made from this file.
    bool GetProduceData(int64_t pathID, int32_t& outClassID, LocalSerializedObjectIdentifier& outScript, MemoryLabel& outLabel) const;
    // Path identifiers, in table order, of every object whose class has a factory.
    void ListProducibleObjects(dynamic_array<int64_t>& out) const;
    // The last table entry's path identifier, 0 for an empty table.
    int64_t GetHighestID() const;
    void AddExternalReference(const FileIdentifier& reference);

    // Reads the stored object into a live object of its class: the plain stream
    // read when the stored layout matches the running class, the byte-swapped one
    // for big-endian files, the converting read when the layouts differ. Reports a
    // layout mismatch when the object did not consume its stored bytes. An object
    // that is not listed is left untouched. outTypeTree receives the stored tree
    // (or null) and outConverted whether the converting read ran; both may be null.
    void ReadObject(int64_t pathID, int32_t readMode, bool isPersistent, const TypeTree** outTypeTree, bool* outConverted, Object& object);

    // Finds a type record with the class, stripped flag and script type index
    // (and, when baseIndex is given, the same class as the base) or appends one.
    uint32_t FindOrCreateType(int32_t classID, bool isStripped, int16_t scriptTypeIndex, int32_t baseIndex);
    // Moves objects of renamed old classes to their new classes' types.
    void FixClassIDs();

    const dynamic_array<SerializedType>& GetTypes() const { return m_Types; }
    const std::vector<ObjectInfo, stl_allocator<ObjectInfo, MemLabel::Serialization>>& GetObjects() const { return m_Objects; }
    // Null when the path identifier is not listed.
    const ObjectInfo* FindObject(int64_t pathID) const;
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const FileIdentifierArray& GetExternalRefs() const { return m_ExternalRefs; }
    int32_t GetBuildTarget() const { return m_BuildTarget; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsSwapped() const { return m_SwapBytes; }
    uint32_t GetOpenFlags() const { return m_OpenFlags; }
    uint32_t GetFileOffset() const { return m_FileOffset; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    MemoryLabel GetObjectMemoryLabel() const { return m_ObjectLabel; }
    const char* GetPathName() const;
    CacheReaderBase* GetCacheReader() const { return m_Reader; }
    ResourceImage* const* GetResourceImages() const { return m_ResourceImages.resourceImages; }

private:
    int32_t OpenWithReader(ResourceImageGroup* resourceImages, uint32_t openFlags, uint32_t fileOffset, int64_t size);

    // The metadata in the platform's byte order, and in the other one.
    bool ReadMetadata(const SerializedFileFormat::Layout& layout, const uint8_t* metadata, uint64_t metadataSize);
    bool ReadMetadataSwapped(const SerializedFileFormat::Layout& layout, const uint8_t* metadata, uint64_t metadataSize);
    bool ReadType(uint32_t version, SerializedMetadataCursor& cursor, SerializedType& type);
    bool ReadTypeSwapped(uint32_t version, SerializedMetadataCursor& cursor, SerializedType& type);
    template <bool Swap>
    bool ReadMetadataInOrder(const SerializedFileFormat::Layout& layout, const uint8_t* metadata, uint64_t metadataSize);
    template <bool Swap> bool ReadTypeInOrder(uint32_t version, SerializedMetadataCursor& cursor, SerializedType& type);
    bool ExtractScriptType(const SerializedFileFormat::Layout& layout, const ObjectInfo& info, int16_t& outScriptTypeIndex);
    void ReportLayoutMismatch(int32_t classID, uint32_t expectedSize, uint64_t bytesRead, Object& object);
    void DestroyResourceImages();

    dynamic_array<SerializedType> m_Types;
    uint32_t m_FileOffset;
    uint32_t m_Size;
    std::vector<ObjectInfo, stl_allocator<ObjectInfo, MemLabel::Serialization>> m_Objects;
    bool m_SwapBytes;
    uint32_t m_OpenFlags;
    bool m_HasTypeTrees;
    int32_t m_BuildTarget;
    MemoryLabel m_ObjectLabel;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    FileIdentifierArray m_ExternalRefs;
    CacheReaderBase* m_Reader; // owned, label File
    ResourceImageGroup m_ResourceImages;
    std::atomic<int32_t> m_RefCount;
    uint32_t m_FormatVersion;
    // Per type record: the record it was made from by FindOrCreateType, -1 for
    // the others. A record made from a base shares the base's tree (trees are
    // read-only once loaded) instead of copying it, so that a file cannot make
    // one copy per object; only records without a base own their trees.
    dynamic_array<int32_t> m_TypeBases;
};
