#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

// Writes serialized files: the tool-side counterpart of the engine's reader, for
// building test data, seed corpora and game data. Objects are written by the
// engine's own stream-write transfer and described by its type-tree builder.
// Any format version the reader accepts can be written (every layout gate), in
// either byte order, with or without type trees.
struct SerializedFileWriterSettings
{
    uint32_t version = SerializedFileFormat::kCurrentVersion;
    bool bigEndian = false;
    bool typeTrees = true;
    std::string engineVersion = SerializedFileFormat::kExpectedEngineVersion;
    uint32_t buildTarget = SerializedFileFormat::kRequiredBuildTarget;
    std::string userInformation;
    // Object data starts at a multiple of this from the serialized file's start.
    uint32_t dataAlignment = 16;
};

// The optional parts of a type record.
struct SerializedFileWriterType
{
    int32_t classID = -1;
    // Before version 16 objects name their type by this identifier (a negative
    // one for script types); by default the class identifier.
    int32_t listedID = 0;
    bool hasListedID = false;
    bool isStripped = false;
    int16_t scriptTypeIndex = -1;
    Hash128 scriptID;
    Hash128 oldTypeHash;
};

// Where the parts of a written file lie, in bytes from the serialized file's
// start, so that tests can cut or corrupt a file at a known place.
struct SerializedFileWriteLayout
{
    uint64_t metadataStart = 0; // the metadata proper (after the endianness byte below version 9)
    uint64_t metadataEnd = 0;
    uint64_t buildTargetAt = 0;
    uint64_t typeCountAt = 0;
    uint64_t objectCountAt = 0;
    uint64_t scriptTypeCountAt = 0;
    uint64_t externalCountAt = 0;
    uint64_t userInformationAt = 0;
    uint64_t dataOffset = 0;
    uint64_t fileSize = 0;
    std::vector<uint64_t> typeRecordAt;
    std::vector<uint64_t> objectRecordAt;
    std::vector<uint64_t> externalRecordAt;
    std::vector<uint64_t> objectDataAt;
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(const SerializedFileWriterSettings& settings = SerializedFileWriterSettings());

    const SerializedFileWriterSettings& GetSettings() const { return m_Settings; }

    // A type record. The tree describes the objects' layout; it is stored when
    // the file has type trees and used to swap the objects of big-endian files.
    uint32_t AddType(const SerializedFileWriterType& type, const TypeTree* tree);
    // An object whose bytes are in the platform's byte order, as the stream
    // write produced them; big-endian files swap them through the type's tree.
    // Objects may be added in any order: the table is written sorted.
    void AddObject(int64_t pathID, uint32_t typeIndex, const std::vector<uint8_t>& bytes, int16_t scriptTypeIndex = -1,
                   bool isStripped = false);
    void AddScriptType(const LocalSerializedObjectIdentifier& script);
    void AddExternalReference(const FileIdentifier& reference);

    // The whole serialized file. False when an object cannot be swapped (no tree
    // or a tree that does not match its bytes) or a value does not fit the
    // chosen version's fields.
    bool Write(std::vector<uint8_t>& out, SerializedFileWriteLayout* layout = nullptr) const;

private:
    struct Type
    {
        SerializedFileWriterType record;
        TypeTree tree;
        bool hasTree = false;
    };
    struct Entry
    {
        int64_t pathID;
        uint32_t typeIndex;
        std::vector<uint8_t> bytes;
        int16_t scriptTypeIndex;
        bool isStripped;
    };

    bool WriteMetadata(std::vector<uint8_t>& metadata, const std::vector<uint32_t>& order, const std::vector<uint64_t>& starts,
                       SerializedFileWriteLayout& layout, uint64_t metadataBase) const;

    SerializedFileWriterSettings m_Settings;
    std::vector<Type> m_Types;
    std::vector<Entry> m_Objects;
    std::vector<LocalSerializedObjectIdentifier> m_ScriptTypes;
    std::vector<FileIdentifier> m_ExternalRefs;
};

// Swaps every value of 2, 4 or 8 bytes of an object's bytes in place, walking
// the tree that describes them (array counts are read before they are swapped
// when toBigEndian, after when not). False when the bytes do not fit the tree.
bool SwapObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes, bool toBigEndian);

// A type tree in the stored forms of the metadata, in either byte order: the
// compact form, and the legacy recursive form of a format version below it.
void WriteCompactTypeTree(const TypeTree& tree, bool bigEndian, std::vector<uint8_t>& out);
void WriteLegacyTypeTree(const TypeTree& tree, uint32_t version, bool bigEndian, std::vector<uint8_t>& out);

// Writes the file at offset inside a new container file at path: zero bytes
// before it and trailing zero bytes after it.
bool WriteSerializedFileToDisk(const char* path, const std::vector<uint8_t>& bytes, uint64_t offset = 0, uint64_t trailing = 0);

// References while live objects are written into one file: each mapped object
// to its (file index, path identifier), 0 being the file itself; anything else
// to (0, 0). Installed with SetIPersistentManager around the writes.
class SerializedFileReferences : public IPersistentManager
{
public:
    void Map(const Object& object, int32_t fileID, int64_t pathID) { m_Map[object.GetInstanceID()] = {fileID, pathID}; }
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        const auto found = m_Map.find(instanceID);
        out.fileID = found != m_Map.end() ? found->second.first : 0;
        out.pathID = found != m_Map.end() ? found->second.second : 0;
    }

private:
    std::map<int32_t, std::pair<int32_t, int64_t>> m_Map;
};

// What a stream write made, copied out of its sink; false when it could not complete.
bool TakeWrittenBytes(StreamWriteTransfer& transfer, BlockMemoryCacheWriter& sink, std::vector<uint8_t>& out);

// The stream write of a value or object with a Transfer template, in the
// platform's byte order.
template <class T> bool WriteObjectBytes(T& value, std::vector<uint8_t>& out, uint32_t transferFlags = 0)
{
    BlockMemoryCacheWriter sink(MemLabel::Serialization);
    StreamWriteTransfer transfer;
    transfer.SetFlagsAndTarget(transferFlags, static_cast<int32_t>(SerializedFileFormat::kRequiredBuildTarget));
    transfer.GetCachedWriter().InitWrite(sink);
    value.Transfer(transfer);
    return TakeWrittenBytes(transfer, sink, out);
}

// The same for an object through its class's registered transfers; false when
// the class registered no write.
bool WriteObjectThroughTransfers(Object& object, uint32_t transferFlags, std::vector<uint8_t>& out);

// One serialized file of live objects written through their registered
// transfers, each class with its type tree, references as file identifiers:
// the objects by their path identifiers in file 0, the objects of `elsewhere`
// as the given (file, path) pairs, the files numbered from 1 in the order of
// externalPaths. False when a class registered no write or no tree builder.
struct SerializedFileObject
{
    Object* object;
    int32_t fileID;
    int64_t pathID;
};
bool WriteObjectsToSerializedFile(const SerializedFileWriterSettings& settings, const std::vector<SerializedFileObject>& objects,
                                  const std::vector<SerializedFileObject>& elsewhere, const std::vector<std::string>& externalPaths,
                                  std::vector<uint8_t>& out, SerializedFileWriteLayout* layout = nullptr);

// The type tree of a value or object with a Transfer template: the root "Base"
// of the given type name (an object's class name), then its fields.
template <class T> void BuildObjectTypeTree(T& value, const char* typeName, TypeTree& tree, uint32_t transferFlags = 0)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, transferFlags, &value, sizeof(T));
    transfer.BeginTransfer("Base", typeName, nullptr, kNoTransferMetaFlags);
    value.Transfer(transfer);
    transfer.EndTransfer();
}
