#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Strings/GUID.h"

struct ClassRecord;
class TypeTree;

// The on-disk layout of serialized files: the big-endian 20-byte header, then
// metadata (engine version, build target, types, objects, script types,
// external references) in the data's byte order, then the object data.
namespace SerializedFileFormat
{
constexpr uint32_t kCurrentVersion = 17;
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kInvalidSize = 0xFFFFFFFFu;
constexpr uint32_t kRequiredBuildTarget = 9;
constexpr int32_t kBuildTargetUnread = -2;
// The engine version that files without type trees must carry.
constexpr const char* kExpectedEngineVersion = "5.5.1p1";

// Format versions at which the layout changed; each names the first version
// that has the feature.
enum Version : uint32_t
{
    kVersionUserInformation = 5,   // user information; external references gain GUID and type
    kVersionExternalRefString = 6, // a string before each external reference's GUID
    kVersionEngineVersion = 7,     // engine version string; 4 reserved bytes up to 13
    kVersionBuildTarget = 8,
    kVersionMetadataAtStart = 9,    // metadata after the header, file size and data offset valid
    kVersionCompactTypeTree10 = 10, // version 10 alone stores compact trees before 12
    kVersionScriptTypes = 11,       // script type table, objects carry a script type index
    kVersionCompactTypeTree = 12,
    kVersionTypeTreeFlagAndHashes = 13,
    kVersionLongPathID = 14, // 8-byte path identifiers, aligned to 4
    kVersionObjectStripped = 15,
    kVersionTypeIndexInObject = 16, // objects name their type by index; types carry "stripped"
    kVersionScriptTypeIndexInType = 17,
};

// Types of the built-in script behaviour (ClassID::kMonoBehaviour) in the default
// resources become 218, a class the registered list does not hold.
constexpr int32_t kClassIDBuiltinScriptTarget = 218;
constexpr int64_t kBuiltinScriptLocalID = 12000;
constexpr const char* kDefaultResourcesPath = "library/korva default resources";

// What SerializedFile::ReadHeader returns.
enum HeaderResult : int32_t
{
    kHeaderInvalid = -1,
    kHeaderOK = 0,
    kHeaderTooNew = 1,
};

// The raw header fields, converted from big-endian.
struct Header
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianness = 0;
};

void ParseHeader(const uint8_t bytes[kHeaderSize], Header& out);
void WriteHeader(const Header& header, uint8_t bytes[kHeaderSize]);

// Where the parts of a serialized file lie, as positions in the containing
// file. Every sum is checked in 64 bits against the bytes available.
struct Layout
{
    uint32_t version = 0;
    uint64_t metadataStart = 0; // absolute position of the metadata proper
    uint64_t metadataSize = 0;
    uint64_t dataOffset = 0;    // relative to the serialized file's start
    uint64_t objectAreaEnd = 0; // relative to the serialized file's start
    // Versions below 9 keep the endianness byte in front of the metadata.
    bool endiannessInMetadata = false;
    uint64_t endiannessPosition = 0; // absolute, when endiannessInMetadata
    uint8_t endianness = 0;          // from the header, when not endiannessInMetadata
};

// Validates the header against the bytes available from the serialized file's
// start at fileOffset in its container, and computes the layout.
HeaderResult ComputeLayout(const Header& header, uint64_t fileOffset, uint64_t available, Layout& out);

// The engine version check of files without type trees.
bool IsCompatibleEngineVersion(const char* version);

// The class fix-up of old stored classes; returns the class unchanged otherwise.
int32_t FixedClassID(int32_t classID);

// Whether a reference record names the default resources' built-in scripts.
bool IsDefaultResourcesFile(const GUID& guid, const char* path);
} // namespace SerializedFileFormat

// One stored type, as read from a type record.
struct SerializedType
{
    int32_t classID = -1;
    const ClassRecord* classRecord = nullptr;
    Hash128 scriptID;
    Hash128 oldTypeHash;
    bool isStripped = false;
    // Cleared for records whose class is taken from the objects of files older
    // than version 16: their trees may not match the class.
    bool comparable = true;
    int16_t scriptTypeIndex = -1;
    // Owned by the serialized file (label TypeTree); null without type trees.
    TypeTree* typeTree = nullptr;
    // -1 not yet compared with the running class, 0 same layout, 1 differs.
    int32_t differs = -1;
};

// One entry of the object table, sorted by path identifier.
struct ObjectInfo
{
    int64_t pathID = 0;
    uint32_t byteStart = 0; // the data offset already added
    uint32_t byteSize = 0;
    uint32_t typeIndex = 0;
};

// A reference to an object as a file stores it: 0 this file, n > 0 the n-th
// external reference.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;

    bool operator==(const LocalSerializedObjectIdentifier& other) const = default;
};

// An external reference: a file that objects of this file point into.
struct FileIdentifier
{
    EngineString pathName;
    int32_t type = 0;
    GUID guid;
};

// Elements in fixed chunks: growing never moves existing elements, so pointers
// to them stay valid while the list grows.
template <class T, size_t ChunkSize> class ChunkedArray
{
public:
    explicit ChunkedArray(MemoryLabel label) : m_Chunks(label), m_Label(label), m_Size(0) {}
    ChunkedArray(const ChunkedArray&) = delete;
    ChunkedArray& operator=(const ChunkedArray&) = delete;
    ~ChunkedArray() { clear(); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Chunks[i / ChunkSize][i % ChunkSize]; }
    const T& operator[](size_t i) const { return m_Chunks[i / ChunkSize][i % ChunkSize]; }
    T& back() { return (*this)[m_Size - 1]; }

    T& push_back(const T& value)
    {
        if (m_Size == m_Chunks.size() * ChunkSize)
            m_Chunks.push_back(static_cast<T*>(MallocWithLabel(sizeof(T) * ChunkSize, alignof(T), m_Label)));
        T* slot = &m_Chunks[m_Size / ChunkSize][m_Size % ChunkSize];
        new (slot) T(value);
        ++m_Size;
        return *slot;
    }

    void clear()
    {
        for (size_t i = 0; i < m_Size; ++i)
            (*this)[i].~T();
        for (T* chunk : m_Chunks)
            FreeWithLabel(chunk, m_Label);
        m_Chunks.clear();
        m_Size = 0;
    }

private:
    dynamic_array<T*> m_Chunks;
    MemoryLabel m_Label;
    size_t m_Size;
};

using FileIdentifierArray = ChunkedArray<FileIdentifier, 1024>;
