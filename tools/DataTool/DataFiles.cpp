/*
 * Turns engine objects into serialized files on disk, with raw byte files beside them. A pool
 * creates the objects and frees them, while file entries hold only pointers, so the pool must
 * outlive the writing. Entries and references to other files are gathered first; the write then
 * maps them to file and path IDs, makes bytes and a type tree for each object and passes both to
 * the serialized file writer. Failures come back as false with a message.
 */
#include "tools/DataTool/Internal/DataFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Lets an entry without an object go through the same tree builder while adding no fields of its
// own.
struct NoFields
{
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

// Puts the previous persistent manager back however the write ends.
class ReferenceScope
{
public:
    // The old manager is read in the initialiser, before the body replaces it. Only the address of
    // the new one is installed, so it must outlive this scope.
    explicit ReferenceScope(IPersistentManager& references) : m_Previous(&GetIPersistentManager()) { SetIPersistentManager(&references); }
    ~ReferenceScope() { SetIPersistentManager(m_Previous); }
    ReferenceScope(const ReferenceScope&) = delete;
    ReferenceScope& operator=(const ReferenceScope&) = delete;

private:
    IPersistentManager* m_Previous;
};
} // namespace

DataObjectPool::~DataObjectPool()
{
    // Newest first, the reverse of the order in which Make created them.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestructAndFreeObject(*it);
}

Object* DataObjectPool::Make(const ClassRecord& record)
{
    Object* object = CreateObjectFromClassRecord(&record, m_NextInstanceID, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
    if (object == nullptr)
        return nullptr;
    // Reached only on success, so a failed creation uses up no ID. Steps of two keep the IDs as
    // odd or even as the first one.
    m_NextInstanceID += 2;
    m_Objects.push_back(object);
    object->ResetToDefaults();
    return object;
}

Object* DataObjectPool::MakeWritable(const ClassRecord& record)
{
    // These are the functions DataFile::Write relies on, so a class that cannot be written is
    // turned down before an object exists. Null can therefore mean an unwritable class or a failed
    // creation.
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(record.classID);
    if (functions == nullptr || functions->streamWrite == nullptr || functions->generateTypeTree == nullptr)
        return nullptr;
    return Make(record);
}

void DataFile::Add(Object& object, int64_t pathID, std::vector<uint8_t> trailing, DataTrailingTree trailingTree, std::string typeKey)
{
    m_Entries.push_back(Entry{&object, nullptr, pathID, std::move(trailing), std::move(trailingTree), std::move(typeKey), nullptr});
}

void DataFile::AddPatched(Object& object, int64_t pathID, EntryPatch patch)
{
    m_Entries.push_back(Entry{&object, nullptr, pathID, {}, {}, {}, std::move(patch)});
}

void DataFile::AddWithoutFields(const ClassRecord& record, int64_t pathID)
{
    // The null object is what makes Write use the record instead; the record must stay alive until
    // then.
    m_Entries.push_back(Entry{nullptr, &record, pathID, {}, {}, {}, nullptr});
}

int32_t DataFile::GetExternalFileID(const std::string& file)
{
    // IDs are positions plus one, because 0 stands for the file itself. With "a" and "b" listed,
    // "b" gives 2 and a new "c" is appended and gives 3; asking again for "c" still gives 3.
    size_t index = 0;
    while (index < m_Externals.size() && m_Externals[index] != file)
        ++index;
    if (index == m_Externals.size())
        m_Externals.push_back(file);
    return static_cast<int32_t>(index + 1);
}

void DataFile::ReferToObjectIn(const std::string& file, const Object& object, int64_t pathID)
{
    m_References.push_back(Reference{&object, GetExternalFileID(file), pathID});
}

namespace
{
// The trailing tree's nodes under the object tree's root, which takes their
// byte size and alignment mark.
bool AppendTrailingTree(const DataTrailingTree& trailingTree, TypeTree& tree, std::string& error)
{
    // Built apart from the object's tree, so a failing callback leaves that tree unchanged.
    TypeTree trailing(MemLabel::TypeTree);
    TypeTreeBuildTransfer build(trailing, kTransferFileIdentifiers, nullptr, 0);
    build.BeginTransfer("Base", "Trailing", nullptr, 0);
    if (!trailingTree(build, error))
        return false;
    build.EndTransfer();

    int32_t nextIndex = 0;
    // New nodes are numbered on from the highest index already in the tree.
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
        nextIndex = std::max(nextIndex, tree.GetNode(i).m_Index + 1);
    std::vector<uint32_t> parents{0};
    for (uint32_t i = 1; i < trailing.GetNodeCount(); ++i)
    {
        const TypeTreeNode& from = trailing.GetNode(i);
        // Nodes come parent first, and parents holds the latest copied node of each level, with
        // the object's root at level 0. Cutting it to m_Level entries leaves the parent last: for
        // levels 1, 2, 2, 1 the second 2 goes under the first 1, and the final 1 under the root.
        parents.resize(from.m_Level);
        const uint32_t index = tree.AddChildNode(TypeTreeIterator(&tree, parents.back())).GetIndex();
        const TypeTreeIterator source(&trailing, i);
        tree.SetNodeType(index, source.Type());
        tree.SetNodeName(index, source.Name());
        TypeTreeNode& to = tree.GetNode(index);
        to.m_Version = from.m_Version;
        to.m_IsArray = from.m_IsArray;
        to.m_ByteSize = from.m_ByteSize;
        to.m_MetaFlag = from.m_MetaFlag;
        to.m_Index = nextIndex++;
        parents.push_back(index);
    }
    TypeTreeNode& root = tree.GetNode(0);
    const TypeTreeNode& added = trailing.GetNode(0);
    // Sizes of 12 and 8 give 20, but -1 on either side makes the sum -1.
    root.m_ByteSize = root.m_ByteSize == -1 || added.m_ByteSize == -1 ? -1 : root.m_ByteSize + added.m_ByteSize;
    root.m_MetaFlag |= added.m_MetaFlag & kMetaFlagAnyChildAligns;
    return true;
}
} // namespace

bool DataFile::Write(const std::string& path, const DataFileWriteHooks& hooks, std::string& error) const
{
    // Its own objects in file 0, those of other files by their external
    // reference; anything else (the null reference among them) as (0, 0).
    SerializedFileReferences references;
    // All entries are mapped before the first is written, since an object may refer to one that
    // comes later in the list.
    for (const Entry& entry : m_Entries)
    {
        if (entry.object != nullptr)
            references.Map(*entry.object, 0, entry.pathID);
    }
    for (const Reference& reference : m_References)
        references.Map(*reference.object, reference.fileID, reference.pathID);

    SerializedFileWriterSettings settings;
    settings.bigEndian = hooks.bigEndian;
    SerializedFileWriter writer(settings);
    std::map<std::pair<int32_t, std::string>, uint32_t> types;
    {
        // References are looked up through the global persistent manager while objects are
        // transferred, so the map has to be installed around the whole loop.
        ReferenceScope scope(references);
        for (const Entry& entry : m_Entries)
        {
            const ClassRecord& record = entry.object != nullptr ? entry.object->GetClassRecord() : *entry.emptyRecord;
            TypeTree tree(MemLabel::TypeTree);
            std::vector<uint8_t> bytes;
            if (entry.object != nullptr)
            {
                const ObjectTransferFunctions* functions = FindObjectTransferFunctions(record.classID);
                if (functions == nullptr || functions->generateTypeTree == nullptr ||
                    !WriteObjectThroughTransfers(*entry.object, kTransferFileIdentifiers, bytes))
                {
                    error = std::string("cannot write the ") + record.className + " of '" + m_Name + "'";
                    return false;
                }
                // Uses the same transfer flags as the bytes above, so that the tree describes the
                // layout really written.
                functions->generateTypeTree(*entry.object, tree, kTransferFileIdentifiers);
                if (entry.trailingTree && !AppendTrailingTree(entry.trailingTree, tree, error))
                    return false;
            }
            else
            {
                NoFields fields;
                BuildObjectTypeTree(fields, record.className, tree, kTransferFileIdentifiers);
            }
            // The shared hook runs before the entry's own patch, which thus sees its changes. Both
            // get the tree with any trailing nodes, but bytes that do not yet include the trailing
            // ones.
            if (hooks.patch && !hooks.patch(record.className, tree, bytes, error))
                return false;
            if (entry.patch && !entry.patch(tree, bytes, error))
                return false;
            bytes.insert(bytes.end(), entry.trailing.begin(), entry.trailing.end());
            // Keyed by the tree too: objects of one script may list different
            // fields, and each object's bytes must be read by its own tree.
            dynamic_array<uint8_t> shape(MemLabel::TempAlloc);
            tree.WriteBlob(shape);
            // The zero byte separates the type key from the blob, and the explicit size keeps zero
            // bytes inside the blob from ending the string.
            const std::pair<int32_t, std::string> key(
                record.classID, entry.typeKey + '\0' + std::string(reinterpret_cast<const char*>(shape.data()), shape.size()));
            auto found = types.find(key);
            if (found == types.end())
            {
                SerializedFileWriterType type;
                type.classID = record.classID;
                found = types.emplace(key, writer.AddType(type, &tree)).first;
            }
            writer.AddObject(entry.pathID, found->second, bytes);
        }
    }
    // Must follow the list's order, as the file IDs already written into the objects are positions
    // in it.
    for (const std::string& external : m_Externals)
    {
        FileIdentifier reference;
        reference.pathName = external.c_str();
        writer.AddExternalReference(reference);
    }
    std::vector<uint8_t> bytes;
    // The file is assembled in memory, so a refusal here leaves the disk untouched.
    if (!writer.Write(bytes))
    {
        error = "cannot write '" + path + "': the serialized file writer refused its objects";
        return false;
    }
    // Cleared so that an older failure's reason is not reported for this one.
    errno = 0;
    if (!WriteSerializedFileToDisk(path.c_str(), bytes))
    {
        error = "cannot write '" + path + "': " + (errno != 0 ? std::strerror(errno) : "unknown error");
        return false;
    }
    return true;
}

DataFile& DataFileSet::Add(const std::string& name)
{
    return m_Files.emplace_back(name);
}

bool DataFileSet::WriteAll(const std::string& folder, const DataFileWriteHooks& hooks, std::vector<std::string>& written,
                           std::string& error) const
{
    // Stops at the first failure; written then names just the files completed before it.
    for (const DataFile& file : m_Files)
    {
        if (!file.Write(folder + "/" + file.GetName(), hooks, error))
            return false;
        written.push_back(file.GetName());
    }
    for (const auto& [name, bytes] : m_RawFiles)
    {
        const std::string path = folder + "/" + name;
        errno = 0;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Flushing inside the condition catches errors of buffered data, which the stream's
        // destructor would swallow.
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        {
            error = "cannot write '" + path + "': " + (errno != 0 ? std::strerror(errno) : "unknown error");
            return false;
        }
        written.push_back(name);
    }
    return true;
}

uint64_t DataFileSet::AppendRaw(const std::string& name, const uint8_t* data, size_t size)
{
    for (auto& [existing, content] : m_RawFiles)
    {
        if (existing != name)
            continue;
        // The old size is where the new data starts: appending 100 and then 50 bytes under one
        // name returns 0 and then 100.
        const uint64_t offset = content.size();
        content.insert(content.end(), data, data + size);
        return offset;
    }
    m_RawFiles.emplace_back(name, std::vector<uint8_t>(data, data + size));
    return 0;
}

bool PackDataFolder(const std::string& folder, const std::string& archive, std::string& summary, std::string& error)
{
    return PackFolder(folder, archive, ArchivePackMode::kLz4Chunks, 0, summary, error);
}
