#include "tools/DataTool/Internal/DataFiles.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
struct NoFields
{
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

// Puts the previous persistent manager back however the write ends.
class ReferenceScope
{
public:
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
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestructAndFreeObject(*it);
}

Object* DataObjectPool::Make(const ClassRecord& record)
{
    Object* object = CreateObjectFromClassRecord(&record, m_NextInstanceID, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
    if (object == nullptr)
        return nullptr;
    m_NextInstanceID += 2;
    m_Objects.push_back(object);
    object->ResetToDefaults();
    return object;
}

Object* DataObjectPool::MakeWritable(const ClassRecord& record)
{
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(record.classID);
    if (functions == nullptr || functions->streamWrite == nullptr || functions->generateTypeTree == nullptr)
        return nullptr;
    return Make(record);
}

void DataFile::Add(Object& object, int64_t pathID, std::vector<uint8_t> trailing)
{
    m_Entries.push_back(Entry{&object, nullptr, pathID, std::move(trailing)});
}

void DataFile::AddWithoutFields(const ClassRecord& record, int64_t pathID)
{
    m_Entries.push_back(Entry{nullptr, &record, pathID, {}});
}

int32_t DataFile::GetExternalFileID(const std::string& file)
{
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

bool DataFile::Write(const std::string& path, const DataFileWriteHooks& hooks, std::string& error) const
{
    // Its own objects in file 0, those of other files by their external
    // reference; anything else (the null reference among them) as (0, 0).
    SerializedFileReferences references;
    for (const Entry& entry : m_Entries)
    {
        if (entry.object != nullptr)
            references.Map(*entry.object, 0, entry.pathID);
    }
    for (const Reference& reference : m_References)
        references.Map(*reference.object, reference.fileID, reference.pathID);

    SerializedFileWriter writer;
    std::map<int32_t, uint32_t> types;
    {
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
                functions->generateTypeTree(*entry.object, tree, kTransferFileIdentifiers);
            }
            else
            {
                NoFields fields;
                BuildObjectTypeTree(fields, record.className, tree, kTransferFileIdentifiers);
            }
            if (hooks.patch && !hooks.patch(record.className, tree, bytes, error))
                return false;
            bytes.insert(bytes.end(), entry.trailing.begin(), entry.trailing.end());
            auto found = types.find(record.classID);
            if (found == types.end())
            {
                SerializedFileWriterType type;
                type.classID = record.classID;
                found = types.emplace(record.classID, writer.AddType(type, &tree)).first;
            }
            writer.AddObject(entry.pathID, found->second, bytes);
        }
    }
    for (const std::string& external : m_Externals)
    {
        FileIdentifier reference;
        reference.pathName = external.c_str();
        writer.AddExternalReference(reference);
    }
    std::vector<uint8_t> bytes;
    if (!writer.Write(bytes))
    {
        error = "cannot write '" + path + "': the serialized file writer refused its objects";
        return false;
    }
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
    for (const DataFile& file : m_Files)
    {
        if (!file.Write(folder + "/" + file.GetName(), hooks, error))
            return false;
        written.push_back(file.GetName());
    }
    return true;
}

bool PackDataFolder(const std::string& folder, const std::string& archive, std::string& summary, std::string& error)
{
    return PackFolder(folder, archive, ArchivePackMode::kLz4Chunks, 0, summary, error);
}
