#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// Builds one serialized file with type trees from live values through the
// engine's own write transfer and type-tree builder.
class TypeTreeFileBuilder
{
public:
    explicit TypeTreeFileBuilder(bool bigEndian)
    {
        SerializedFileWriterSettings settings;
        settings.bigEndian = bigEndian;
        settings.typeTrees = true;
        m_Writer = SerializedFileWriter(settings);
    }

    // References are written as the given manager maps their instance
    // identifiers; the running manager is put back afterwards.
    template <class T> void AddObject(int64_t pathID, int32_t classID, const char* className, T& value, IPersistentManager& references)
    {
        SetIPersistentManager(&references);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(WriteObjectBytes(value, bytes, kTransferFileIdentifiers));
        TypeTree tree;
        BuildObjectTypeTree(value, className, tree, kTransferFileIdentifiers);
        SetIPersistentManager(GetPersistentManagerPtr());
        std::map<int32_t, uint32_t>::iterator found = m_Types.find(classID);
        if (found == m_Types.end())
        {
            SerializedFileWriterType type;
            type.classID = classID;
            found = m_Types.emplace(classID, m_Writer.AddType(type, &tree)).first;
        }
        m_Writer.AddObject(pathID, found->second, bytes);
    }

    void AddReference(const char* path)
    {
        FileIdentifier reference;
        reference.pathName = path;
        m_Writer.AddExternalReference(reference);
    }

    bool Write(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        return m_Writer.Write(bytes) && WriteSerializedFileToDisk(path.c_str(), bytes);
    }

private:
    SerializedFileWriter m_Writer;
    std::map<int32_t, uint32_t> m_Types;
};

// Live objects written under their own class's identifier and name, with their
// references as the map gives them (the file's own objects as file 0, those of
// the n-th external reference as file n); anything unmapped is written as none.
class ObjectFileBuilder : public TypeTreeFileBuilder
{
public:
    explicit ObjectFileBuilder(bool bigEndian = false) : TypeTreeFileBuilder(bigEndian) {}

    template <class T> void Add(int64_t pathID, T& object)
    {
        const ClassRecord& record = object.GetClassRecord();
        AddObject(pathID, record.classID, record.className, object, m_References);
    }

    SerializedFileReferences& References() { return m_References; }

private:
    SerializedFileReferences m_References;
};
