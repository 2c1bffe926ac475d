/*
 * Opens a serialized file, checks its tables against the bytes really present, and reads single
 * objects out of it on request. Both Open overloads end in OpenWithReader and ReadHeader, which
 * copies the metadata into the type, object, script type and external reference tables and then
 * corrects class identifiers. Later calls find an object by bisecting the sorted object table and
 * reach its class, script and stored layout through its type index. ReadObject uses that layout to
 * choose between a plain stream read and a converting one. An open that returns anything but
 * kHeaderOK may leave the tables partly filled.
 */
#include "Runtime/Persistence/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Persistence/ResourceImage.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Strings/Format.h"

using namespace SerializedFileFormat;

// A moving read position over the metadata buffer. Fixed-size reads that would
// pass its end fail; strings end at their NUL or at the end of the buffer.
// Alignment is reckoned from the start of the metadata.
class SerializedMetadataCursor
{
public:
    // The buffer is borrowed, and ReadHeader frees it after parsing, so nothing kept in the file's
    // tables may point into it.
    SerializedMetadataCursor(const uint8_t* begin, uint64_t size) : m_Begin(begin), m_Current(begin), m_End(begin + size) {}

    uint64_t Remaining() const { return static_cast<uint64_t>(m_End - m_Current); }
    // Returned by reference so that the type tree readers can be handed the position itself and
    // not a copy.
    const uint8_t*& Current() { return m_Current; }
    const uint8_t* End() const { return m_End; }

    template <bool Swap, class T> bool Read(T& out)
    {
        // A refused read leaves both the position and the output as they were.
        if (Remaining() < sizeof(T))
            return false;
        // Copied bytewise because values in the metadata need not be aligned for their type.
        memcpy(&out, m_Current, sizeof(T));
        m_Current += sizeof(T);
        if constexpr (Swap && sizeof(T) == 2)
            out = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(out)));
        else if constexpr (Swap && sizeof(T) == 4)
            out = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(out)));
        else if constexpr (Swap && sizeof(T) == 8)
            out = static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(out)));
        return true;
    }

    template <bool Swap> bool ReadHash(Hash128& out)
    {
        // The hash is stored as four 32-bit words, each in the file's byte order, so it is swapped
        // word by word and not as two 64-bit halves.
        uint32_t words[4];
        for (uint32_t& word : words)
        {
            if (!Read<Swap>(word))
                return false;
        }
        memcpy(out.u64, words, sizeof(words));
        return true;
    }

    bool Skip(uint64_t count)
    {
        // Compared with what remains before moving, so the pointer never passes the end, however
        // large the count.
        if (Remaining() < count)
            return false;
        m_Current += count;
        return true;
    }

    // The padding before a value that must start at a multiple of 4 from the
    // metadata start.
    bool Align4()
    {
        const uint64_t offset = static_cast<uint64_t>(m_Current - m_Begin);
        // At offset 5 this skips 3 bytes to reach 8; at offset 8 it skips none. It fails when the
        // padding itself would run past the end.
        return Skip(((offset + 3) & ~uint64_t(3)) - offset);
    }

    void ReadString(EngineString& out)
    {
        // With nothing left, memchr finds no terminator and the string comes out empty; reading a
        // string therefore cannot fail.
        const uint8_t* terminator = static_cast<const uint8_t*>(memchr(m_Current, 0, Remaining()));
        const uint8_t* stop = terminator != nullptr ? terminator : m_End;
        out.assign(reinterpret_cast<const char*>(m_Current), static_cast<size_t>(stop - m_Current));
        m_Current = terminator != nullptr ? terminator + 1 : m_End;
    }

    void SkipString()
    {
        const uint8_t* terminator = static_cast<const uint8_t*>(memchr(m_Current, 0, Remaining()));
        m_Current = terminator != nullptr ? terminator + 1 : m_End;
    }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Current;
    const uint8_t* m_End;
};

namespace
{
// The fewest bytes a stored type tree can take, so that a type count can be
// checked before the records are allocated.
uint64_t MinimumTypeTreeSize(uint32_t version)
{
    // For the compact form 8 bytes is the floor; ReadTypeInOrder separately refuses a node count
    // of zero.
    if (version == kVersionCompactTypeTree10 || version >= kVersionCompactTypeTree)
        return 8;
    // Two empty names, byte size, array flag, version and child count; index
    // and meta flags except in version 3, 4 reserved bytes in version 2.
    uint64_t size = 2 + 4 + 4 + 4 + 4;
    // The legacy sums come to 18 bytes for version 3, 30 for version 2 and 26 for the other legacy
    // versions.
    if (version != 3)
        size += 8;
    if (version == 2)
        size += 4;
    return size;
}

uint64_t MinimumTypeRecordSize(uint32_t version, bool hasTypeTrees)
{
    // These sizes must never exceed what a real record can take, or ReadCount would refuse good
    // files. A version that passes every test below, with type trees, gives 4 + 1 + 2 + 16 + 8 =
    // 31 bytes.
    uint64_t size = 4;
    if (version >= kVersionTypeIndexInObject)
        size += 1;
    if (version >= kVersionScriptTypeIndexInType)
        size += 2;
    // Only the old type hash is counted, because the script hash is present for some classes only.
    if (version >= kVersionTypeTreeFlagAndHashes)
        size += 16;
    if (hasTypeTrees)
        size += MinimumTypeTreeSize(version);
    return size;
}

uint64_t MinimumObjectRecordSize(uint32_t version)
{
    // The path identifier, then byte start, byte size and type field of 4 bytes each. Alignment
    // padding before a long path identifier is left out because it may be zero.
    uint64_t size = (version >= kVersionLongPathID ? 8 : 4) + 12;
    if (version < kVersionTypeIndexInObject)
        size += 2;
    if (version < kVersionScriptTypes)
        size += 2;
    if (version >= kVersionScriptTypes && version <= kVersionTypeIndexInObject)
        size += 2;
    if (version >= kVersionObjectStripped && version <= kVersionTypeIndexInObject)
        size += 1;
    return size;
}

uint64_t MinimumScriptTypeRecordSize(uint32_t version)
{
    // A 4-byte file index and a path identifier of 8 or 4 bytes, again without padding.
    return version >= kVersionLongPathID ? 12 : 8;
}

uint64_t MinimumExternalReferenceSize(uint32_t version)
{
    // An empty path still takes its terminator byte, and so does the string that
    // ReadMetadataInOrder skips before it.
    uint64_t size = 1;
    if (version >= kVersionExternalRefString)
        size += 1;
    if (version >= kVersionUserInformation)
        size += 20;
    return size;
}

// A stored count is refused when negative or when that many records of their
// least size could not fit in what is left.
template <bool Swap> bool ReadCount(SerializedMetadataCursor& cursor, uint64_t minimumRecordSize, int32_t& out)
{
    if (!cursor.Read<Swap>(out) || out < 0)
        return false;
    // The product is taken in 64 bits, so a huge count cannot wrap around and pass. A count of
    // 1000 with a least size of 31 needs 31000 bytes still unread.
    return static_cast<uint64_t>(out) * minimumRecordSize <= cursor.Remaining();
}

template <bool Swap> bool ReadPathID(SerializedMetadataCursor& cursor, uint32_t version, int64_t& out)
{
    // Only the long form is aligned; a short identifier is read right where the cursor stands.
    if (version >= kVersionLongPathID)
        return cursor.Align4() && cursor.Read<Swap>(out);
    int32_t shortID = 0;
    if (!cursor.Read<Swap>(shortID))
        return false;
    // Widened with its sign, so a stored -1 stays -1 and sorts before the positive identifiers.
    out = shortID;
    return true;
}

void DeleteTypeTree(TypeTree*& tree)
{
    if (tree != nullptr)
        KORVA_DELETE(tree, MemLabel::TypeTree);
    tree = nullptr;
}
} // namespace

// The count starts at one, so whoever creates the file holds the first reference and gives it up
// with Release. Without a reader the object is still valid to destroy, and its path name is empty.
SerializedFile::SerializedFile()
    : m_Types(MemLabel::DynamicArray), m_FileOffset(0), m_Size(0), m_SwapBytes(false), m_OpenFlags(0), m_HasTypeTrees(false),
      m_BuildTarget(kBuildTargetUnread), m_ObjectLabel(MemLabel::BaseObject), m_ScriptTypes(MemLabel::DynamicArray),
      m_ExternalRefs(MemLabel::Serialization), m_Reader(nullptr), m_RefCount(1), m_FormatVersion(0), m_TypeBases(MemLabel::Serialization)
{
}

SerializedFile::~SerializedFile()
{
    if (m_Reader != nullptr)
        KORVA_DELETE(m_Reader, MemLabel::File);
    m_Reader = nullptr;
    DestroyResourceImages();
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        // A record made by FindOrCreateType from a base shares that base's tree, so only records
        // without a base free theirs. A type beyond the end of m_TypeBases, possible when a resize
        // fell short, counts as having none.
        if (i >= m_TypeBases.size() || m_TypeBases[i] < 0)
            DeleteTypeTree(m_Types[i].typeTree);
    }
}

void SerializedFile::DestroyResourceImages()
{
    for (ResourceImage*& image : m_ResourceImages.resourceImages)
    {
        if (image != nullptr)
            KORVA_DELETE(image, MemLabel::File);
        image = nullptr;
    }
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The ordering makes other threads' earlier writes visible to the one that deletes. A caller
    // must not touch the file after giving up its reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        KORVA_DELETE(this, MemLabel::Serialization);
}

int32_t SerializedFile::Open(const char* path, ResourceImageGroup* resourceImages, uint64_t cacheSize, uint32_t openFlags,
                             uint32_t fileOffset, int64_t size)
{
    // The reader stays in m_Reader even when opening fails. The destructor frees it, and
    // GetPathName can still name the file in messages.
    m_Reader = KORVA_NEW(FileCacherRead, MemLabel::File, path, cacheSize);
    return OpenWithReader(resourceImages, openFlags, fileOffset, size);
}

int32_t SerializedFile::Open(CacheReaderBase* adoptedSource, ResourceImageGroup* resourceImages, uint32_t openFlags, uint32_t fileOffset,
                             int64_t size)
{
    // Ownership passes to the file at once, whatever the result. The destructor deletes the reader
    // under label File, so it must have been allocated under that label.
    m_Reader = adoptedSource;
    return OpenWithReader(resourceImages, openFlags, fileOffset, size);
}

int32_t SerializedFile::OpenWithReader(ResourceImageGroup* resourceImages, uint32_t openFlags, uint32_t fileOffset, int64_t size)
{
    // Leaving here takes nothing from the caller: the resource images are adopted only further
    // down.
    if (m_Reader == nullptr)
        return kHeaderInvalid;
    // The size counts the bytes that are really there from the offset on, so
    // that every later check is against the file and not against a claim.
    const uint64_t length = m_Reader->GetFileLength();
    // An offset beyond the end gives 0 here; a plain subtraction would wrap to a huge size. A
    // negative size argument means everything from the offset on.
    const uint64_t availableFromOffset = length > fileOffset ? length - fileOffset : 0;
    uint64_t available = size < 0 ? availableFromOffset : std::min<uint64_t>(static_cast<uint64_t>(size), availableFromOffset);
    m_FileOffset = fileOffset;
    m_Size = static_cast<uint32_t>(std::min<uint64_t>(available, kInvalidSize));
    if (resourceImages != nullptr)
    {
        // The images now belong to this file, and the caller's group is emptied so that they are
        // not freed twice. This happens before the header is read, so a failed open still destroys
        // them along with the file.
        m_ResourceImages = *resourceImages;
        *resourceImages = ResourceImageGroup();
    }
    m_OpenFlags = openFlags | kOpenFlagAlwaysSet;
    // Only provisional: ReadHeader replaces it with the byte order the file states.
    m_SwapBytes = (openFlags & kOpenFlagSwapBytes) != 0;
    return ReadHeader();
}

int32_t SerializedFile::ReadHeader()
{
    if (m_Reader == nullptr || m_Size < kHeaderSize)
        return kHeaderInvalid;
    uint8_t bytes[kHeaderSize];
    if (!ReadFileCache(*m_Reader, bytes, m_FileOffset, kHeaderSize))
        return kHeaderInvalid;
    Header header;
    ParseHeader(bytes, header);
    Layout layout;
    // The layout is computed against m_Size, the bytes known to exist, and its own result code is
    // passed on so that the caller can tell the kinds of refusal apart.
    const HeaderResult result = ComputeLayout(header, m_FileOffset, m_Size, layout);
    if (result != kHeaderOK)
        return result;
    m_FormatVersion = header.version;

    uint8_t endianness = layout.endianness;
    // Some layouts keep the byte order mark inside the metadata. It has to be fetched on its own,
    // because the metadata cannot be parsed before the order is known.
    if (layout.endiannessInMetadata && !ReadFileCache(*m_Reader, &endianness, layout.endiannessPosition, 1))
        return kHeaderInvalid;
    // Values other than 0 (as on this platform) and 1 (swapped) are refused instead of being taken
    // as true.
    if (endianness > 1)
        return kHeaderInvalid;
    m_SwapBytes = endianness == 1;

    // One ranged read of the whole metadata; its size is bounded by the file.
    uint8_t* metadata = static_cast<uint8_t*>(
        MallocWithLabel(static_cast<size_t>(layout.metadataSize), 16, MemLabel::Serialization, kAllocateOptionsCanFail));
    // The allocation is allowed to fail, so a file too large for memory is reported as invalid and
    // the load ends here.
    if (metadata == nullptr)
        return kHeaderInvalid;
    bool ok = ReadFileCache(*m_Reader, metadata, layout.metadataStart, layout.metadataSize);
    if (ok)
        ok = m_SwapBytes ? ReadMetadataSwapped(layout, metadata, layout.metadataSize) : ReadMetadata(layout, metadata, layout.metadataSize);
    // Freed on success and failure alike.
    FreeWithLabel(metadata, MemLabel::Serialization);
    if (!ok)
        return kHeaderInvalid;
    // Must come last: the correction looks into the script types and external references, which
    // are stored after the objects.
    FixClassIDs();
    return kHeaderOK;
}

// The byte order is a template argument of the shared reader, so the test for swapping is settled
// at compile time and not repeated for each field.
bool SerializedFile::ReadMetadata(const Layout& layout, const uint8_t* metadata, uint64_t metadataSize)
{
    return ReadMetadataInOrder<false>(layout, metadata, metadataSize);
}

bool SerializedFile::ReadMetadataSwapped(const Layout& layout, const uint8_t* metadata, uint64_t metadataSize)
{
    return ReadMetadataInOrder<true>(layout, metadata, metadataSize);
}

bool SerializedFile::ReadType(uint32_t version, SerializedMetadataCursor& cursor, SerializedType& type)
{
    return ReadTypeInOrder<false>(version, cursor, type);
}

bool SerializedFile::ReadTypeSwapped(uint32_t version, SerializedMetadataCursor& cursor, SerializedType& type)
{
    return ReadTypeInOrder<true>(version, cursor, type);
}

// Reads one type record in the order of its fields, leaving out those the version does not have.
// Type trees are expected only if m_HasTypeTrees is set, so the caller has to settle that flag
// first.
template <bool Swap> bool SerializedFile::ReadTypeInOrder(uint32_t version, SerializedMetadataCursor& cursor, SerializedType& type)
{
    if (!cursor.Read<Swap>(type.classID))
        return false;
    // Negative identifiers all become -1, meaning that the class is not known yet. The original
    // number survives in the caller's listedIDs, through which the objects refer to it.
    if (version < kVersionTypeIndexInObject && type.classID < 0)
        type.classID = -1;
    if (version >= kVersionTypeIndexInObject)
    {
        uint8_t stripped = 0;
        if (!cursor.Read<Swap>(stripped))
            return false;
        type.isStripped = stripped != 0;
    }
    if (version >= kVersionScriptTypeIndexInType && !cursor.Read<Swap>(type.scriptTypeIndex))
        return false;
    if (version >= kVersionTypeTreeFlagAndHashes)
    {
        // The script hash precedes the type hash and exists only for behaviours and types of
        // unknown class. Reading it for others would shift everything after it.
        if ((type.classID == -1 || type.classID == ClassID::kMonoBehaviour) && !cursor.ReadHash<Swap>(type.scriptID))
            return false;
        if (!cursor.ReadHash<Swap>(type.oldTypeHash))
            return false;
    }
    // Can be null for a class that is not registered; ListProducibleObjects tests for that.
    type.classRecord = FindClassByClassID(type.classID);
    if (!m_HasTypeTrees)
        return true;

    const bool compact = version == kVersionCompactTypeTree10 || version >= kVersionCompactTypeTree;
    if (compact)
    {
        // Every tree has at least its root node.
        uint32_t nodeCount = 0;
        if (cursor.Remaining() < 4)
            return false;
        // Only looked at, not consumed, since the tree reader starts from the same position. No
        // swap is needed, as zero is zero in either byte order.
        memcpy(&nodeCount, cursor.Current(), 4);
        if (nodeCount == 0)
            return false;
    }
    type.typeTree = KORVA_NEW(TypeTree, MemLabel::TypeTree, MemLabel::TypeTree);
    const bool read = compact ? type.typeTree->ReadBlob(cursor.Current(), cursor.End(), Swap)
                              : type.typeTree->ReadLegacy(cursor.Current(), cursor.End(), static_cast<int32_t>(version), Swap);
    // A half-read tree is dropped here, which also resets the pointer so that the destructor does
    // not free it again.
    if (!read)
        DeleteTypeTree(type.typeTree);
    return read;
}

// Parses the whole metadata front to back. No table carries its own position, so each field must
// be consumed exactly as the version lays it down, even those whose value is not used. The
// template serves both byte orders. On false the tables hold whatever was read so far, and the
// destructor cleans them up.
template <bool Swap> bool SerializedFile::ReadMetadataInOrder(const Layout& layout, const uint8_t* metadata, uint64_t metadataSize)
{
    SerializedMetadataCursor cursor(metadata, metadataSize);
    const uint32_t version = layout.version;

    EngineString engineVersion;
    if (version >= kVersionEngineVersion)
        cursor.ReadString(engineVersion);
    if (version >= kVersionBuildTarget)
    {
        uint32_t target = 0;
        if (!cursor.Read<Swap>(target))
            return false;
        // Stored before the check, so the target remains known after a refusal.
        m_BuildTarget = static_cast<int32_t>(target);
        if (target != kRequiredBuildTarget)
        {
            LogMessage(Format("The file can not be loaded because it was created for another build target that is not "
                              "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                              "target platform that it is used by.\nFile's Build target is: %d\n",
                              static_cast<int32_t>(target)),
                       0, __FILE__, __LINE__, kLogModeError);
            return false;
        }
    }
    // Older versions have no flag and always carry trees. It has to be set before the type count
    // is read, as the least record size depends on it.
    m_HasTypeTrees = true;
    if (version >= kVersionTypeTreeFlagAndHashes)
    {
        uint8_t present = 0;
        if (!cursor.Read<Swap>(present))
            return false;
        m_HasTypeTrees = present != 0;
    }

    // Types. Before version 16 objects name their type by the identifier it was
    // listed under, which is noted here.
    int32_t typeCount = 0;
    if (!ReadCount<Swap>(cursor, MinimumTypeRecordSize(version, m_HasTypeTrees), typeCount))
        return false;
    m_Types.resize(static_cast<size_t>(typeCount));
    m_TypeBases.resize(static_cast<size_t>(typeCount));
    // Checked because the loops below index both arrays up to typeCount.
    if (m_Types.size() != static_cast<size_t>(typeCount) || m_TypeBases.size() != static_cast<size_t>(typeCount))
        return false;
    // Marks every listed type as the owner of its tree. This comes before the first tree is read,
    // so that the destructor frees the right ones if parsing stops halfway.
    std::fill(m_TypeBases.begin(), m_TypeBases.end(), -1);
    dynamic_array<int32_t> listedIDs(MemLabel::Serialization);
    for (int32_t i = 0; i < typeCount; ++i)
    {
        if (version < kVersionTypeIndexInObject)
        {
            int32_t listed = 0;
            if (cursor.Remaining() < 4)
                return false;
            // Read without moving the cursor, because ReadType takes the same four bytes again and
            // may turn them into -1.
            memcpy(&listed, cursor.Current(), 4);
            if constexpr (Swap)
                listed = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(listed)));
            listedIDs.push_back(listed);
        }
        const bool read = Swap ? ReadTypeSwapped(version, cursor, m_Types[i]) : ReadType(version, cursor, m_Types[i]);
        if (!read)
            return false;
    }

    if (version >= kVersionEngineVersion && version <= kVersionTypeTreeFlagAndHashes && !cursor.Skip(4))
        return false;

    // Objects.
    int32_t objectCount = 0;
    if (!ReadCount<Swap>(cursor, MinimumObjectRecordSize(version), objectCount))
        return false;
    m_Objects.reserve(static_cast<size_t>(objectCount));
    // Before version 17 the first object of a type gives it its stripped flag
    // and script type index.
    dynamic_array<uint8_t> typeUsed(MemLabel::Serialization);
    typeUsed.resize(m_Types.size());
    std::fill(typeUsed.begin(), typeUsed.end(), uint8_t(0));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        ObjectInfo info;
        uint32_t typeField = 0;
        int16_t classID = -1;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        if (!ReadPathID<Swap>(cursor, version, info.pathID) || !cursor.Read<Swap>(info.byteStart) || !cursor.Read<Swap>(info.byteSize) ||
            !cursor.Read<Swap>(typeField))
            return false;
        // From here on the presence of each field depends on the version, and
        // MinimumObjectRecordSize counts by the same conditions; a change to one needs the same
        // change in the other.
        if (version < kVersionTypeIndexInObject && !cursor.Read<Swap>(classID))
            return false;
        if (version < kVersionScriptTypes && !cursor.Skip(2))
            return false;
        if (version >= kVersionScriptTypes && version <= kVersionTypeIndexInObject && !cursor.Read<Swap>(scriptTypeIndex))
            return false;
        if (version >= kVersionObjectStripped && version <= kVersionTypeIndexInObject && !cursor.Read<Swap>(stripped))
            return false;

        if (version >= kVersionTypeIndexInObject)
        {
            info.typeIndex = typeField;
        }
        else
        {
            // An object whose type field matches no listed identifier falls back to the first
            // type. A type listed as -3 is found by -3 here, although its classID already reads
            // -1.
            info.typeIndex = 0;
            for (size_t t = 0; t < listedIDs.size(); ++t)
            {
                if (listedIDs[t] == static_cast<int32_t>(typeField))
                {
                    info.typeIndex = static_cast<uint32_t>(t);
                    break;
                }
            }
        }
        // Also catches a file that has objects but no types, where the fallback index 0 is out of
        // range.
        if (info.typeIndex >= m_Types.size())
            return false;

        if (version < kVersionTypeIndexInObject)
        {
            SerializedType& listed = m_Types[info.typeIndex];
            // The first object that uses a type of unknown class decides its class. An object with
            // a different class gets a record derived from the listed one.
            if (listed.classID == -1)
            {
                listed.classID = classID;
                listed.classRecord = FindClassByClassID(classID);
                // Keeps ReadObject from generating a layout to compare with the stored tree, so it
                // does not settle differs for this type.
                listed.comparable = false;
            }
            else if (listed.classID != classID)
            {
                info.typeIndex = FindOrCreateType(classID, stripped != 0, scriptTypeIndex, static_cast<int32_t>(info.typeIndex));
                // Indexed afresh, because creating a type may have moved the array that listed
                // refers to.
                m_Types[info.typeIndex].comparable = false;
            }
        }

        if (version < kVersionScriptTypeIndexInType)
        {
            // Has to run before byteStart is rebased below, since the extraction adds the data
            // offset itself. It also replaces the script type index that the following code
            // compares.
            if (version <= kVersionCompactTypeTree10 && classID == ClassID::kMonoBehaviour &&
                !ExtractScriptType(layout, info, scriptTypeIndex))
                return false;
            // FindOrCreateType may have appended a type just above, and the new slot must exist
            // before it is tested.
            typeUsed.resize(m_Types.size());
            if (typeUsed[info.typeIndex] == 0)
            {
                m_Types[info.typeIndex].isStripped = stripped != 0;
                m_Types[info.typeIndex].scriptTypeIndex = scriptTypeIndex;
                typeUsed[info.typeIndex] = 1;
            }
            else
            {
                const SerializedType& used = m_Types[info.typeIndex];
                // A type has a single stripped flag, so objects of one type that disagree about it
                // make the file invalid.
                if (used.isStripped != (stripped != 0))
                {
                    LogMessage(Format("Invalid serialized file. File: \"%s\"", GetPathName()), 0, __FILE__, __LINE__, kLogModeError);
                    return false;
                }
                if (used.scriptTypeIndex != scriptTypeIndex)
                {
                    const int32_t base = static_cast<int32_t>(info.typeIndex);
                    // Objects of one class with different scripts need separate records. If type 3
                    // was first used with script 0, an object with script 1 may get a new type 7,
                    // and the next object with script 1 finds 7 again. The reference used may be
                    // stale after the call, so only the index is used from then on.
                    info.typeIndex = FindOrCreateType(used.classID, used.isStripped, scriptTypeIndex, base);
                    typeUsed.resize(m_Types.size());
                    typeUsed[info.typeIndex] = 1;
                }
            }
        }

        // Every object must lie inside the object area of the file.
        const uint64_t start = uint64_t(info.byteStart) + layout.dataOffset;
        // Both sums are 64-bit, so a start close to the 32-bit limit cannot wrap around and appear
        // to lie inside the file.
        const uint64_t end = start + info.byteSize;
        if (end > kInvalidSize || end > layout.objectAreaEnd)
            return false;
        // From here on the start counts from the beginning of the serialized file and no longer
        // from its data area. With a data offset of 4096, a stored 64 becomes 4160; ReadObject
        // then adds only m_FileOffset.
        info.byteStart = static_cast<uint32_t>(start);
        m_Objects.push_back(info);
    }

    // Lookups bisect the table, so a table that is not in order is put in order
    // (stably, so that of equal identifiers the first listed is found).
    const auto byPathID = [](const ObjectInfo& a, const ObjectInfo& b) { return a.pathID < b.pathID; };
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byPathID))
    {
        LogMessage(Format("The object table of the serialized file \"%s\" is not sorted by path identifier; it is sorted "
                          "on load.",
                          GetPathName()),
                   0, __FILE__, __LINE__, kLogWarning);
        std::stable_sort(m_Objects.begin(), m_Objects.end(), byPathID);
    }

    // Without type trees the objects can only be stream-read, which relies on the layouts being
    // the same, so the engine version has to be compatible. Files with trees can be converted, and
    // files without objects or opened as builtin resources are exempt.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_OpenFlags & kOpenFlagBuiltinResources) == 0 &&
        !IsCompatibleEngineVersion(engineVersion.c_str()))
    {
        LogMessage(Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.", GetPathName(),
                          kExpectedEngineVersion, engineVersion.c_str()),
                   0, __FILE__, __LINE__, kLogModeError);
        return false;
    }

    if (version >= kVersionScriptTypes)
    {
        int32_t scriptCount = 0;
        if (!ReadCount<Swap>(cursor, MinimumScriptTypeRecordSize(version), scriptCount))
            return false;
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            LocalSerializedObjectIdentifier script;
            if (!cursor.Read<Swap>(script.localSerializedFileIndex) || !ReadPathID<Swap>(cursor, version, script.localIdentifierInFile))
                return false;
            m_ScriptTypes.push_back(script);
        }
    }

    int32_t referenceCount = 0;
    if (!ReadCount<Swap>(cursor, MinimumExternalReferenceSize(version), referenceCount))
        return false;
    for (int32_t i = 0; i < referenceCount; ++i)
    {
        FileIdentifier reference;
        // This first string is not kept, but it must be stepped over to reach the fields behind
        // it.
        if (version >= kVersionExternalRefString)
            cursor.SkipString();
        if (version >= kVersionUserInformation)
        {
            for (uint32_t& word : reference.guid.data)
            {
                if (!cursor.Read<Swap>(word))
                    return false;
            }
            if (!cursor.Read<Swap>(reference.type))
                return false;
        }
        cursor.ReadString(reference.pathName);
        // The order matters, because script types refer to these entries by position, counted from
        // 1.
        m_ExternalRefs.push_back(reference);
    }

    if (version >= kVersionUserInformation)
        cursor.SkipString();
    return true;
}

// Finds the script a behaviour refers to by reading the reference out of the object's own data,
// for versions whose object records do not supply it. The stored type tree gives its place. The
// result is an index into m_ScriptTypes, which grows when the script is new. Any failure is logged
// and makes the whole open fail.
bool SerializedFile::ExtractScriptType(const Layout& layout, const ObjectInfo& info, int16_t& outScriptTypeIndex)
{
    const auto fail = [this]()
    {
        LogMessage("Script extraction failure", 0, __FILE__, __LINE__, kLogModeError);
        (void)this;
        return false;
    };
    const TypeTree* tree = m_Types[info.typeIndex].typeTree;
    if (tree == nullptr)
        return fail();
    // The reference's place inside the object: the sizes of the fields before it.
    uint64_t offset = 0;
    bool found = false;
    // Only the root's direct children are walked; each node's byte size already covers whatever is
    // nested in it.
    for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (strcmp(child.Name(), "m_Script") == 0)
        {
            found = true;
            break;
        }
        const TypeTreeNode& node = child.GetNode();
        // A negative size gives no fixed length, so the place of the fields after it cannot be
        // worked out from the tree alone.
        if (node.m_ByteSize < 0)
            return fail();
        offset += static_cast<uint64_t>(node.m_ByteSize);
        // This flag asks for alignment after the field: an offset of 13 becomes 16, and 16 stays
        // as it is.
        if ((node.m_MetaFlag & 0x4000) != 0)
            offset = (offset + 3) & ~uint64_t(3);
    }
    // The reference takes 8 bytes, a 32-bit file index and a 32-bit local identifier, and must lie
    // wholly within the object.
    if (!found || offset + 8 > info.byteSize)
        return fail();

    uint32_t words[2] = {0, 0};
    // Here byteStart is still the stored value relative to the data area, so the data offset is
    // added by hand.
    const uint64_t position = uint64_t(m_FileOffset) + layout.dataOffset + info.byteStart + offset;
    if (!ReadFileCache(*m_Reader, words, position, sizeof(words)))
        return fail();
    if (m_SwapBytes)
    {
        words[0] = __builtin_bswap32(words[0]);
        words[1] = __builtin_bswap32(words[1]);
    }
    LocalSerializedObjectIdentifier script;
    script.localSerializedFileIndex = static_cast<int32_t>(words[0]);
    script.localIdentifierInFile = static_cast<int32_t>(words[1]);
    // Scripts already listed are reused, so that all behaviours of one script share an index and
    // with it a type record.
    for (size_t i = 0; i < m_ScriptTypes.size(); ++i)
    {
        if (m_ScriptTypes[i] == script)
        {
            outScriptTypeIndex = static_cast<int16_t>(i);
            return true;
        }
    }
    // The index is a signed 16-bit number in which negative values mean no script. The largest one
    // given out is 32766.
    if (m_ScriptTypes.size() >= 0x7FFF)
        return fail();
    outScriptTypeIndex = static_cast<int16_t>(m_ScriptTypes.size());
    m_ScriptTypes.push_back(script);
    return true;
}

// Returns the index of a type with the given class, stripped flag and script type, appending one
// if none fits. A base is the type the object had before; the new record takes over its stored
// layout. The call can grow m_Types, so callers must not keep references into it.
uint32_t SerializedFile::FindOrCreateType(int32_t classID, bool isStripped, int16_t scriptTypeIndex, int32_t baseIndex)
{
    // An index outside the table counts as no base.
    const bool haveBase = baseIndex >= 0 && static_cast<size_t>(baseIndex) < m_Types.size();
    const bool baseSameClass = haveBase && m_Types[baseIndex].classID == classID;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const SerializedType& type = m_Types[i];
        if (type.classID != classID || type.isStripped != isStripped || type.scriptTypeIndex != scriptTypeIndex)
            continue;
        // A record made earlier from the same base is the one this base makes,
        // so objects of one old class share one new record.
        if (!haveBase || baseSameClass || m_TypeBases[i] == baseIndex)
            return static_cast<uint32_t>(i);
    }

    SerializedType created;
    created.classID = classID;
    created.classRecord = FindClassByClassID(classID);
    created.isStripped = isStripped;
    created.scriptTypeIndex = scriptTypeIndex;
    if (haveBase)
    {
        const SerializedType& base = m_Types[baseIndex];
        // Hash and tree come across together, and only if the base's hash differs from a default
        // one. The tree pointer is shared, not copied.
        if (base.oldTypeHash != Hash128())
        {
            created.oldTypeHash = base.oldTypeHash;
            created.typeTree = base.typeTree;
        }
    }
    m_Types.push_back(created);
    // Both arrays grow together so that one index serves both. The base noted here is what stops
    // the destructor from freeing the shared tree twice.
    m_TypeBases.push_back(haveBase ? baseIndex : -1);
    return static_cast<uint32_t>(m_Types.size() - 1);
}

// Moves objects whose stored class identifier has been replaced to a type of the current class.
// The old record stays, as it still owns the tree. If class correction turns type 2 into a new
// type 9, the next object of type 2 also gets 9, because 9 is recorded with base 2.
void SerializedFile::FixClassIDs()
{
    for (ObjectInfo& info : m_Objects)
    {
        const SerializedType& type = m_Types[info.typeIndex];
        int32_t fixed = FixedClassID(type.classID);
        if (type.classID == ClassID::kMonoBehaviour && type.scriptTypeIndex >= 0 &&
            static_cast<size_t>(type.scriptTypeIndex) < m_ScriptTypes.size())
        {
            const LocalSerializedObjectIdentifier& script = m_ScriptTypes[type.scriptTypeIndex];
            const int32_t reference = script.localSerializedFileIndex;
            // External files are numbered from 1, so reference 1 is m_ExternalRefs[0]; 0 and
            // negative numbers name no external file and are passed over.
            if (reference >= 1 && static_cast<size_t>(reference) <= m_ExternalRefs.size() &&
                script.localIdentifierInFile == kBuiltinScriptLocalID)
            {
                const FileIdentifier& file = m_ExternalRefs[static_cast<size_t>(reference) - 1];
                if (IsDefaultResourcesFile(file.guid, file.pathName.c_str()))
                    fixed = kClassIDBuiltinScriptTarget;
            }
        }
        // The new type gets script index -1, so the corrected object no longer refers to a script
        // type.
        if (fixed != type.classID)
            info.typeIndex = FindOrCreateType(fixed, type.isStripped, -1, static_cast<int32_t>(info.typeIndex));
    }
}

// Relies on the table being sorted by path identifier, which loading ensures. The result points
// into m_Objects and is null for an unknown identifier.
const ObjectInfo* SerializedFile::FindObject(int64_t pathID) const
{
    auto it =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID, [](const ObjectInfo& info, int64_t id) { return info.pathID < id; });
    return it != m_Objects.end() && it->pathID == pathID ? &*it : nullptr;
}

bool SerializedFile::HasObject(int64_t pathID) const
{
    return FindObject(pathID) != nullptr;
}

// Null has two meanings here: no such object, or an object whose class has no record.
const ClassRecord* SerializedFile::GetClassRecord(int64_t pathID) const
{
    const ObjectInfo* info = FindObject(pathID);
    return info != nullptr ? m_Types[info->typeIndex].classRecord : nullptr;
}

// Supplies what is needed to create an object before its data is read. On false the outputs are
// left untouched. An object without a valid script type reports the pair (-1, 0).
bool SerializedFile::GetProduceData(int64_t pathID, int32_t& outClassID, LocalSerializedObjectIdentifier& outScript,
                                    MemoryLabel& outLabel) const
{
    const ObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
        return false;
    const SerializedType& type = m_Types[info->typeIndex];
    outClassID = type.classID;
    if (type.scriptTypeIndex >= 0 && static_cast<size_t>(type.scriptTypeIndex) < m_ScriptTypes.size())
        outScript = m_ScriptTypes[type.scriptTypeIndex];
    else
        outScript = LocalSerializedObjectIdentifier{-1, 0};
    outLabel = m_ObjectLabel;
    return true;
}

// Appends to the list without clearing it, in ascending path identifier order. Objects whose class
// is unknown or has no factory are left out, since no instance of them can be made.
void SerializedFile::ListProducibleObjects(dynamic_array<int64_t>& out) const
{
    out.reserve(out.size() + m_Objects.size());
    for (const ObjectInfo& info : m_Objects)
    {
        const ClassRecord* record = m_Types[info.typeIndex].classRecord;
        if (record != nullptr && record->factory != nullptr)
            out.push_back(info.pathID);
    }
}

int64_t SerializedFile::GetHighestID() const
{
    // The table is sorted, so its last entry is the highest. An empty file gives 0, which a caller
    // cannot tell apart from a file whose highest identifier is 0.
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

void SerializedFile::AddExternalReference(const FileIdentifier& reference)
{
    m_ExternalRefs.push_back(reference);
}

// Fills an already created object from its stored data. An unknown path identifier or a class
// without transfer functions ends the call with the object unchanged and outTypeTree not written.
// A layout mismatch is only logged, and the object keeps what was read.
void SerializedFile::ReadObject(int64_t pathID, int32_t readMode, bool isPersistent, const TypeTree** outTypeTree, bool* outConverted,
                                Object& object)
{
    // Cleared first so that every early return reports an unconverted object.
    if (outConverted != nullptr)
        *outConverted = false;
    const ObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
        return;
    // Looked up by the class of the object passed in, not by the class stored in the file.
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(object.GetClassRecord().classID);
    if (functions == nullptr)
    {
        LogMessage(Format("The class '%s' cannot be read from the serialized file \"%s\": it has no transfer functions.",
                          object.GetClassRecord().className, GetPathName()),
                   0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    SerializedType& type = m_Types[info->typeIndex];

    // The layouts are compared once per type; the fast stream read is used
    // whenever they agree. A behaviour whose script is not bound yet cannot be
    // compared: its tree is its base's alone, equal to a stored tree without
    // script fields, while its read binds the script and then reads the
    // script's fields. It takes the converting read and the type stays as it was.
    const bool awaitingScript = m_HasTypeTrees && type.differs != 1 && GetScriptBehaviourLoadHooks().IsLayoutAwaitingScript(object);
    // A value of -1 in differs means not compared yet. The result is kept in the type, so later
    // objects of it skip the comparison.
    if (m_HasTypeTrees && type.comparable && type.differs == -1 && !awaitingScript && functions->generateTypeTree != nullptr)
    {
        TypeTree running(MemLabel::TypeTree);
        functions->generateTypeTree(object, running, m_OpenFlags | kTransferCompareTypeTree);
        // A missing stored tree counts as different, but the converting branch below needs a tree,
        // so such a type is still stream-read.
        type.differs = type.typeTree != nullptr && TypeTree::EqualNodes(type.typeTree->Root(), running.Root()) ? 0 : 1;
    }

    // The byte order comes from the header, whatever the opener guessed.
    uint32_t flags = (m_OpenFlags & ~uint32_t(kOpenFlagSwapBytes)) | kTransferFileIdentifiers;
    if (m_SwapBytes)
        flags |= kTransferSwapEndianess;
    if (readMode == 1)
        flags |= kTransferLoadingThread;
    SetIsPersistent(&object, isPersistent);

    // byteStart already includes the data offset, so only the place of the serialized file within
    // its container is added.
    const uint64_t start = uint64_t(info->byteStart) + m_FileOffset;
    const uint64_t size = info->byteSize;
    const MemoryLabel label = object.GetMemoryLabel();
    const int32_t classID = type.classID;
    // A type that was never compared also comes this way, because differs is then not 0. Without a
    // stored tree or a converting function the stream reads below are used instead.
    if (type.typeTree != nullptr && (type.differs != 0 || awaitingScript) && functions->convertingRead != nullptr)
    {
        ConvertingReadTransfer transfer;
        transfer.SetupRead(*type.typeTree, *m_Reader, start, size, flags, label);
        // Fields that the stored tree does not have are not filled by the conversion, so they must
        // hold their defaults beforehand.
        object.ResetToDefaults();
        functions->convertingRead(object, transfer);
        const uint64_t consumed = transfer.EndRead() - start;
        // Only reading past the object is an error here, because a conversion may leave stored
        // fields unread. The stream reads below have identical layouts to rely on and must consume
        // exactly the stored size.
        if (consumed > size)
            ReportLayoutMismatch(classID, info->byteSize, consumed, object);
        if (outConverted != nullptr)
            *outConverted = true;
    }
    else if (m_SwapBytes)
    {
        StreamReadSwappedTransfer transfer;
        transfer.SetFlags(flags);
        transfer.SetMemoryLabel(label);
        transfer.GetCachedReader().InitRead(*m_Reader, start, size);
        // The reader gets the file's images so that bulk data kept beside the file can be resolved
        // during the transfer; they remain the file's property.
        transfer.GetCachedReader().SetResourceImages(m_ResourceImages.resourceImages);
        if (functions->streamReadSwapped != nullptr)
            functions->streamReadSwapped(object, transfer);
        const uint64_t consumed = transfer.GetCachedReader().End() - start;
        if (consumed != size)
            ReportLayoutMismatch(classID, info->byteSize, consumed, object);
    }
    else
    {
        StreamReadTransfer transfer;
        transfer.SetFlags(flags);
        transfer.SetMemoryLabel(label);
        transfer.GetCachedReader().InitRead(*m_Reader, start, size);
        transfer.GetCachedReader().SetResourceImages(m_ResourceImages.resourceImages);
        if (functions->streamRead != nullptr)
            functions->streamRead(object, transfer);
        const uint64_t consumed = transfer.GetCachedReader().End() - start;
        if (consumed != size)
            ReportLayoutMismatch(classID, info->byteSize, consumed, object);
    }

    if (outTypeTree != nullptr)
        *outTypeTree = type.typeTree;
    // Sets the six lowest hide flag bits on every object from a file opened as builtin resources,
    // after the transfer so that stored flags cannot override them.
    if ((m_OpenFlags & kOpenFlagBuiltinResources) != 0)
        object.SetHideFlags(0x3F);
}

void SerializedFile::ReportLayoutMismatch(int32_t classID, uint32_t expectedSize, uint64_t bytesRead, Object& object)
{
    // Limited to the largest 32-bit value because the messages print it as a signed int.
    const int32_t read = static_cast<int32_t>(std::min<uint64_t>(bytesRead, INT32_MAX));
    if (classID == ClassID::kMonoBehaviour)
    {
        // Naming the script needs the scripting runtime's script objects; without
        // them the script is reported as unknown.
        LogMessage(Format("A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but "
                          "expected %d bytes)\nDid you #ifdef KORVA_EDITOR a section of your serialized properties in any "
                          "of your scripts?",
                          "script unknown or not yet loaded", read, static_cast<int32_t>(expectedSize)),
                   0, __FILE__, __LINE__, kLogModeError, object.GetInstanceID());
        return;
    }
    LogMessage(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      GetClassNameOfClassID(classID), read, static_cast<int32_t>(expectedSize)),
               0, __FILE__, __LINE__, kLogModeError, object.GetInstanceID());
}

const char* SerializedFile::GetPathName() const
{
    // Empty, not null, before a reader exists, so the text can go straight into a message.
    return m_Reader != nullptr ? m_Reader->GetPathName() : "";
}
