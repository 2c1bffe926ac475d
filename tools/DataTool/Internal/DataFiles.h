#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/Object.h"

class TypeTree;
class TypeTreeBuildTransfer;
struct ClassRecord;

// The data folder's fixed file names.
constexpr const char* kGlobalManagersFile = "globalgamemanagers";
constexpr const char* kGlobalManagersAssetsFile = "globalgamemanagers.assets";
constexpr const char* kDefaultResourcesFile = "korva default resources";
constexpr const char* kPlayerDataArchiveFile = "data.korva3d";
// A converted program's metadata file, copied loose beside the data (--managed).
constexpr const char* kManagedMetadataFile = "Managed/Metadata/global-metadata.dat";

// Objects made only to be written: never registered, each with an identifier of
// its own so that references between them can be mapped, freed with the pool.
class DataObjectPool
{
public:
    DataObjectPool() = default;
    ~DataObjectPool();
    DataObjectPool(const DataObjectPool&) = delete;
    DataObjectPool& operator=(const DataObjectPool&) = delete;

    // An object of the class reset to its defaults; null when the class makes none.
    Object* Make(const ClassRecord& record);
    // The same for a class whose registered transfers can write it and describe
    // it; null otherwise.
    Object* MakeWritable(const ClassRecord& record);

private:
    std::vector<Object*> m_Objects;
    InstanceID m_NextInstanceID = 2;
};

// The last word on each object's stream bytes before they are stored: the
// description's settings of its class. False with the error stops the build.
struct DataFileWriteHooks
{
    std::function<bool(const char* className, const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& error)> patch;
    // Every file in the other byte order (big-endian).
    bool bigEndian = false;
};

// Appends the nodes of an object's trailing bytes to the open root of its tree.
using DataTrailingTree = std::function<bool(TypeTreeBuildTransfer& tree, std::string& error)>;

// One serialized file of the data folder, written with type trees through the
// objects' registered transfers.
class DataFile
{
public:
    explicit DataFile(std::string name) : m_Name(std::move(name)) {}

    const std::string& GetName() const { return m_Name; }
    // The trailing bytes follow the object's own stored fields: a script
    // behaviour's script fields, described by the trailing tree; objects of one
    // class with different trailing trees have types of their own, told apart
    // by the key (the script's class).
    void Add(Object& object, int64_t pathID, std::vector<uint8_t> trailing = {}, DataTrailingTree trailingTree = {},
             std::string typeKey = {});
    // The patch has the last word on this object's stream bytes, after the hooks.
    using EntryPatch = std::function<bool(const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& error)>;
    void AddPatched(Object& object, int64_t pathID, EntryPatch patch);
    // An object of a class without stored fields of its own: an empty record.
    void AddWithoutFields(const ClassRecord& record, int64_t pathID);
    // References to an object written into another file of the folder.
    void ReferToObjectIn(const std::string& file, const Object& object, int64_t pathID);
    // The file identifier references from this file give objects of the file.
    int32_t GetExternalFileID(const std::string& file);

    bool Write(const std::string& path, const DataFileWriteHooks& hooks, std::string& error) const;

private:
    struct Entry
    {
        Object* object;
        const ClassRecord* emptyRecord;
        int64_t pathID;
        std::vector<uint8_t> trailing;
        DataTrailingTree trailingTree;
        std::string typeKey;
        EntryPatch patch;
    };
    struct Reference
    {
        const Object* object;
        int32_t fileID;
        int64_t pathID;
    };

    std::string m_Name;
    std::vector<Entry> m_Entries;
    std::vector<std::string> m_Externals;
    std::vector<Reference> m_References;
};

class DataFileSet
{
public:
    // Files are written in the order they were added.
    DataFile& Add(const std::string& name);
    // A file of plain bytes beside the serialized ones (a scene's resource or
    // stream file), written after them; appends and answers the bytes' offset.
    uint64_t AppendRaw(const std::string& name, const uint8_t* data, size_t size);
    uint64_t AppendRaw(const std::string& name, const std::vector<uint8_t>& bytes) { return AppendRaw(name, bytes.data(), bytes.size()); }
    // Every file into the folder; written gets the names of those written.
    bool WriteAll(const std::string& folder, const DataFileWriteHooks& hooks, std::vector<std::string>& written, std::string& error) const;

private:
    std::deque<DataFile> m_Files;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_RawFiles;
};

// Packs every file of the folder into the player data archive at the path.
bool PackDataFolder(const std::string& folder, const std::string& archive, std::string& summary, std::string& error);
