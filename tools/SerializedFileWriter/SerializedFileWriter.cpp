#include "tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <numeric>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TransferFlags.h"

using namespace SerializedFileFormat;

namespace
{
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// Appends metadata values in the file's byte order. Alignment counts from the
// start of the metadata, as the reader reckons it.
class MetadataSink
{
public:
    MetadataSink(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    uint64_t Position() const { return m_Out.size(); }

    template <class T> void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }

    void PutBytes(const char* bytes, size_t size) { m_Out.insert(m_Out.end(), bytes, bytes + size); }
    void PutString(const char* text) { PutBytes(text, strlen(text) + 1); }
    void PutHash(const Hash128& hash)
    {
        uint32_t words[4];
        memcpy(words, hash.u64, sizeof(words));
        for (uint32_t word : words)
            Put(word);
    }
    void Align4() { m_Out.resize(AlignUp(m_Out.size(), 4), 0); }

private:
    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};

void WriteCompactTree(const TypeTree& tree, MetadataSink& sink)
{
    const dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    sink.Put(static_cast<uint32_t>(nodes.size()));
    sink.Put(static_cast<uint32_t>(strings.size()));
    for (const TypeTreeNode& node : nodes)
    {
        sink.Put(node.m_Version);
        sink.Put(node.m_Level);
        sink.Put(node.m_IsArray);
        sink.Put(node.m_TypeStrOffset);
        sink.Put(node.m_NameStrOffset);
        sink.Put(node.m_ByteSize);
        sink.Put(node.m_Index);
        sink.Put(node.m_MetaFlag);
    }
    sink.PutBytes(strings.data(), strings.size());
}

void WriteLegacyNode(const TypeTreeIterator& it, uint32_t version, MetadataSink& sink)
{
    const TypeTreeNode& node = it.GetNode();
    sink.PutString(it.Type());
    sink.PutString(it.Name());
    sink.Put(node.m_ByteSize);
    if (version == 2)
        sink.Put(int32_t(0));
    if (version != 3)
        sink.Put(node.m_Index);
    sink.Put(static_cast<int32_t>(node.m_IsArray));
    sink.Put(static_cast<int32_t>(node.m_Version));
    if (version != 3)
        sink.Put(node.m_MetaFlag);
    int32_t childCount = 0;
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        ++childCount;
    sink.Put(childCount);
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        WriteLegacyNode(child, version, sink);
}

// Walks one stored field over the bytes, swapping its values.
bool SwapField(const TypeTreeIterator& it, std::vector<uint8_t>& bytes, uint64_t& position, bool toBigEndian)
{
    const TypeTreeNode& node = it.GetNode();
    const TypeTreeIterator first = it.Children();
    if (node.m_IsArray != 0)
    {
        if (first.IsNull() || position + 4 > bytes.size())
            return false;
        uint32_t count = 0;
        if (!toBigEndian)
            std::reverse(bytes.begin() + position, bytes.begin() + position + 4);
        memcpy(&count, bytes.data() + position, 4);
        if (toBigEndian)
            std::reverse(bytes.begin() + position, bytes.begin() + position + 4);
        position += 4;
        const TypeTreeIterator data = first.Next();
        if (data.IsNull() || count > bytes.size())
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!SwapField(data, bytes, position, toBigEndian))
                return false;
        }
    }
    else if (!first.IsNull())
    {
        for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
        {
            if (!SwapField(child, bytes, position, toBigEndian))
                return false;
        }
    }
    else
    {
        const int32_t size = node.m_ByteSize;
        if (size < 0 || position + static_cast<uint64_t>(size) > bytes.size())
            return false;
        // A 32-bit colour's four bytes are r, g, b, a in either byte order.
        const TypeTreeIterator parent = it.Father();
        const bool colorBytes = strcmp(it.Name(), "rgba") == 0 && !parent.IsNull() && strcmp(parent.Type(), "ColorRGBA") == 0;
        if ((size == 2 || size == 4 || size == 8) && !colorBytes)
            std::reverse(bytes.begin() + position, bytes.begin() + position + size);
        position += static_cast<uint64_t>(size);
    }
    if ((node.m_MetaFlag & kMetaFlagAlignAfter) != 0)
        position = AlignUp(position, 4);
    return position <= bytes.size();
}
} // namespace

bool SwapObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes, bool toBigEndian)
{
    uint64_t position = 0;
    return SwapField(tree.Root(), bytes, position, toBigEndian) && position == bytes.size();
}

SerializedFileWriter::SerializedFileWriter(const SerializedFileWriterSettings& settings) : m_Settings(settings)
{
}

uint32_t SerializedFileWriter::AddType(const SerializedFileWriterType& type, const TypeTree* tree)
{
    Type added;
    added.record = type;
    if (!added.record.hasListedID)
        added.record.listedID = type.classID;
    if (tree != nullptr)
    {
        added.tree = *tree;
        added.hasTree = true;
    }
    m_Types.push_back(std::move(added));
    return static_cast<uint32_t>(m_Types.size() - 1);
}

void SerializedFileWriter::AddObject(int64_t pathID, uint32_t typeIndex, const std::vector<uint8_t>& bytes, int16_t scriptTypeIndex,
                                     bool isStripped)
{
    m_Objects.push_back(Entry{pathID, typeIndex, bytes, scriptTypeIndex, isStripped});
}

void SerializedFileWriter::AddScriptType(const LocalSerializedObjectIdentifier& script)
{
    m_ScriptTypes.push_back(script);
}

void SerializedFileWriter::AddExternalReference(const FileIdentifier& reference)
{
    m_ExternalRefs.push_back(reference);
}

bool SerializedFileWriter::WriteMetadata(std::vector<uint8_t>& metadata, const std::vector<uint32_t>& order,
                                         const std::vector<uint64_t>& starts, SerializedFileWriteLayout& layout,
                                         uint64_t metadataBase) const
{
    const uint32_t v = m_Settings.version;
    MetadataSink sink(metadata, m_Settings.bigEndian);
    const auto at = [&]() { return metadataBase + sink.Position(); };

    if (v >= kVersionEngineVersion)
        sink.PutString(m_Settings.engineVersion.c_str());
    layout.buildTargetAt = at();
    if (v >= kVersionBuildTarget)
        sink.Put(m_Settings.buildTarget);
    const bool trees = v < kVersionTypeTreeFlagAndHashes || m_Settings.typeTrees;
    if (v >= kVersionTypeTreeFlagAndHashes)
        sink.Put(static_cast<uint8_t>(m_Settings.typeTrees ? 1 : 0));

    layout.typeCountAt = at();
    sink.Put(static_cast<int32_t>(m_Types.size()));
    for (const Type& type : m_Types)
    {
        layout.typeRecordAt.push_back(at());
        const SerializedFileWriterType& record = type.record;
        const int32_t stored = v < kVersionTypeIndexInObject ? record.listedID : record.classID;
        sink.Put(stored);
        if (v >= kVersionTypeIndexInObject)
            sink.Put(static_cast<uint8_t>(record.isStripped ? 1 : 0));
        if (v >= kVersionScriptTypeIndexInType)
            sink.Put(record.scriptTypeIndex);
        if (v >= kVersionTypeTreeFlagAndHashes)
        {
            const int32_t readAs = v < kVersionTypeIndexInObject && stored < 0 ? -1 : stored;
            if (readAs == -1 || readAs == ClassID::kMonoBehaviour)
                sink.PutHash(record.scriptID);
            sink.PutHash(record.oldTypeHash);
        }
        if (trees)
        {
            if (!type.hasTree)
                return false;
            if (v == kVersionCompactTypeTree10 || v >= kVersionCompactTypeTree)
                WriteCompactTree(type.tree, sink);
            else
                WriteLegacyNode(type.tree.Root(), v, sink);
        }
    }
    if (v >= kVersionEngineVersion && v <= kVersionTypeTreeFlagAndHashes)
        sink.Put(uint32_t(0));

    layout.objectCountAt = at();
    sink.Put(static_cast<int32_t>(order.size()));
    for (uint32_t index : order)
    {
        const Entry& entry = m_Objects[index];
        if (entry.typeIndex >= m_Types.size())
            return false;
        const SerializedFileWriterType& type = m_Types[entry.typeIndex].record;
        if (v >= kVersionLongPathID)
        {
            sink.Align4();
            layout.objectRecordAt.push_back(at());
            sink.Put(entry.pathID);
        }
        else
        {
            if (entry.pathID != static_cast<int32_t>(entry.pathID))
                return false;
            layout.objectRecordAt.push_back(at());
            sink.Put(static_cast<int32_t>(entry.pathID));
        }
        if (starts[index] > kInvalidSize || entry.bytes.size() > kInvalidSize)
            return false;
        sink.Put(static_cast<uint32_t>(starts[index]));
        sink.Put(static_cast<uint32_t>(entry.bytes.size()));
        sink.Put(v >= kVersionTypeIndexInObject ? entry.typeIndex : static_cast<uint32_t>(type.listedID));
        if (v < kVersionTypeIndexInObject)
            sink.Put(static_cast<uint16_t>(type.classID));
        if (v < kVersionScriptTypes)
            sink.Put(uint16_t(0));
        const int16_t script = entry.scriptTypeIndex != -1 ? entry.scriptTypeIndex : type.scriptTypeIndex;
        if (v >= kVersionScriptTypes && v <= kVersionTypeIndexInObject)
            sink.Put(script);
        if (v >= kVersionObjectStripped && v <= kVersionTypeIndexInObject)
            sink.Put(static_cast<uint8_t>(entry.isStripped || type.isStripped ? 1 : 0));
    }

    layout.scriptTypeCountAt = at();
    if (v >= kVersionScriptTypes)
    {
        sink.Put(static_cast<int32_t>(m_ScriptTypes.size()));
        for (const LocalSerializedObjectIdentifier& script : m_ScriptTypes)
        {
            sink.Put(script.localSerializedFileIndex);
            if (v >= kVersionLongPathID)
            {
                sink.Align4();
                sink.Put(script.localIdentifierInFile);
            }
            else
                sink.Put(static_cast<int32_t>(script.localIdentifierInFile));
        }
    }

    layout.externalCountAt = at();
    sink.Put(static_cast<int32_t>(m_ExternalRefs.size()));
    for (const FileIdentifier& reference : m_ExternalRefs)
    {
        layout.externalRecordAt.push_back(at());
        if (v >= kVersionExternalRefString)
            sink.PutString("");
        if (v >= kVersionUserInformation)
        {
            for (uint32_t word : reference.guid.data)
                sink.Put(word);
            sink.Put(reference.type);
        }
        sink.PutString(reference.pathName.c_str());
    }

    layout.userInformationAt = at();
    if (v >= kVersionUserInformation)
        sink.PutString(m_Settings.userInformation.c_str());
    return true;
}

bool SerializedFileWriter::Write(std::vector<uint8_t>& out, SerializedFileWriteLayout* layoutOut) const
{
    const uint32_t v = m_Settings.version;
    if (v == 0 || v == 1 || v > kCurrentVersion)
        return false;
    SerializedFileWriteLayout layout;

    std::vector<uint32_t> order(m_Objects.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return m_Objects[a].pathID < m_Objects[b].pathID; });

    // Object bytes in the file's byte order.
    std::vector<std::vector<uint8_t>> data(m_Objects.size());
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        data[i] = m_Objects[i].bytes;
        if (m_Settings.bigEndian)
        {
            const uint32_t typeIndex = m_Objects[i].typeIndex;
            if (typeIndex >= m_Types.size() || !m_Types[typeIndex].hasTree || !SwapObjectBytes(m_Types[typeIndex].tree, data[i], true))
                return false;
        }
    }

    // Objects start at multiples of 8; below version 9 they follow the header
    // and their starts count from the file's start.
    const bool atStart = v >= kVersionMetadataAtStart;
    std::vector<uint64_t> starts(m_Objects.size());
    uint64_t cursor = atStart ? 0 : AlignUp(kHeaderSize, 8);
    for (uint32_t index : order)
    {
        cursor = AlignUp(cursor, 8);
        starts[index] = cursor;
        cursor += data[index].size();
    }
    const uint64_t objectsEnd = cursor;

    std::vector<uint8_t> metadata;
    const uint64_t metadataBase = atStart ? kHeaderSize : objectsEnd + 1;
    if (!WriteMetadata(metadata, order, starts, layout, metadataBase))
        return false;

    Header header;
    header.version = v;
    if (atStart)
    {
        layout.metadataStart = kHeaderSize;
        layout.metadataEnd = kHeaderSize + metadata.size();
        layout.dataOffset = AlignUp(layout.metadataEnd, m_Settings.dataAlignment);
        layout.fileSize = layout.dataOffset + objectsEnd;
        header.metadataSize = static_cast<uint32_t>(metadata.size());
        header.dataOffset = static_cast<uint32_t>(layout.dataOffset);
        header.endianness = m_Settings.bigEndian ? 1 : 0;
    }
    else
    {
        layout.metadataStart = objectsEnd + 1;
        layout.metadataEnd = layout.metadataStart + metadata.size();
        layout.dataOffset = 0;
        layout.fileSize = layout.metadataEnd;
        header.metadataSize = static_cast<uint32_t>(metadata.size() + 1);
    }
    if (layout.fileSize > kInvalidSize - 1)
        return false;
    header.fileSize = static_cast<uint32_t>(layout.fileSize);

    out.assign(static_cast<size_t>(layout.fileSize), 0);
    WriteHeader(header, out.data());
    if (atStart)
        memcpy(out.data() + kHeaderSize, metadata.data(), metadata.size());
    else
    {
        out[objectsEnd] = m_Settings.bigEndian ? 1 : 0;
        memcpy(out.data() + layout.metadataStart, metadata.data(), metadata.size());
    }
    layout.objectDataAt.resize(m_Objects.size());
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        layout.objectDataAt[i] = layout.dataOffset + starts[i];
        if (!data[i].empty())
            memcpy(out.data() + layout.objectDataAt[i], data[i].data(), data[i].size());
    }
    if (layoutOut != nullptr)
        *layoutOut = std::move(layout);
    return true;
}

bool WriteSerializedFileToDisk(const char* path, const std::vector<uint8_t>& bytes, uint64_t offset, uint64_t trailing)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> container(static_cast<size_t>(offset + bytes.size() + trailing), 0);
    if (!bytes.empty())
        memcpy(container.data() + offset, bytes.data(), bytes.size());
    const bool written = container.empty() || fwrite(container.data(), 1, container.size(), file) == container.size();
    return fclose(file) == 0 && written;
}

void WriteCompactTypeTree(const TypeTree& tree, bool bigEndian, std::vector<uint8_t>& out)
{
    MetadataSink sink(out, bigEndian);
    WriteCompactTree(tree, sink);
}

void WriteLegacyTypeTree(const TypeTree& tree, uint32_t version, bool bigEndian, std::vector<uint8_t>& out)
{
    MetadataSink sink(out, bigEndian);
    WriteLegacyNode(tree.Root(), version, sink);
}

bool TakeWrittenBytes(StreamWriteTransfer& transfer, BlockMemoryCacheWriter& sink, std::vector<uint8_t>& out)
{
    if (!transfer.GetCachedWriter().CompleteWriting())
        return false;
    const uint64_t size = sink.GetFileLength();
    out.resize(static_cast<size_t>(size));
    uint8_t** blocks = sink.GetCacheBlocks();
    for (uint64_t copied = 0; copied < size; copied += BlockMemoryCacheWriter::kBlockSize)
    {
        const uint64_t chunk = std::min<uint64_t>(BlockMemoryCacheWriter::kBlockSize, size - copied);
        memcpy(out.data() + copied, blocks[copied / BlockMemoryCacheWriter::kBlockSize], static_cast<size_t>(chunk));
    }
    return true;
}

bool WriteObjectThroughTransfers(Object& object, uint32_t transferFlags, std::vector<uint8_t>& out)
{
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(object.GetClassRecord().classID);
    if (functions == nullptr || functions->streamWrite == nullptr)
        return false;
    BlockMemoryCacheWriter sink(MemLabel::Serialization);
    StreamWriteTransfer transfer;
    transfer.SetFlagsAndTarget(transferFlags, static_cast<int32_t>(SerializedFileFormat::kRequiredBuildTarget));
    transfer.GetCachedWriter().InitWrite(sink);
    functions->streamWrite(object, transfer);
    return TakeWrittenBytes(transfer, sink, out);
}

bool WriteObjectsToSerializedFile(const SerializedFileWriterSettings& settings, const std::vector<SerializedFileObject>& objects,
                                  const std::vector<SerializedFileObject>& elsewhere, const std::vector<std::string>& externalPaths,
                                  std::vector<uint8_t>& out, SerializedFileWriteLayout* layout)
{
    SerializedFileReferences references;
    for (const SerializedFileObject& entry : objects)
        references.Map(*entry.object, 0, entry.pathID);
    for (const SerializedFileObject& entry : elsewhere)
        references.Map(*entry.object, entry.fileID, entry.pathID);

    SerializedFileWriter writer(settings);
    std::map<int32_t, uint32_t> types;
    bool written = true;
    SetIPersistentManager(&references);
    for (const SerializedFileObject& entry : objects)
    {
        std::vector<uint8_t> bytes;
        const int32_t classID = entry.object->GetClassRecord().classID;
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(classID);
        if (functions == nullptr || functions->generateTypeTree == nullptr ||
            !WriteObjectThroughTransfers(*entry.object, kTransferFileIdentifiers, bytes))
        {
            written = false;
            break;
        }
        auto found = types.find(classID);
        if (found == types.end())
        {
            TypeTree tree(MemLabel::TypeTree);
            functions->generateTypeTree(*entry.object, tree, kTransferFileIdentifiers);
            SerializedFileWriterType type;
            type.classID = classID;
            found = types.emplace(classID, writer.AddType(type, &tree)).first;
        }
        writer.AddObject(entry.pathID, found->second, bytes);
    }
    SetIPersistentManager(GetPersistentManagerPtr());
    for (const std::string& path : externalPaths)
    {
        FileIdentifier reference;
        reference.pathName = path.c_str();
        writer.AddExternalReference(reference);
    }
    return written && writer.Write(out, layout);
}
