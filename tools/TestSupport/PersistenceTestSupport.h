#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

// The object model with the file system around it, once per test binary; a test
// binary adds its own classes through the hook.
class PersistenceEnvironment : public ObjectModelEnvironment
{
public:
    using RegisterHook = void (*)(ClassRegistry&);
    explicit PersistenceEnvironment(RegisterHook hook = nullptr) : m_Hook(hook) {}

    void SetUp() override
    {
        m_FileSystem = new FileSystemScope();
        ObjectModelEnvironment::SetUp();
    }
    void TearDown() override
    {
        ObjectModelEnvironment::TearDown();
        delete m_FileSystem;
        m_FileSystem = nullptr;
    }

protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        if (m_Hook != nullptr)
            m_Hook(registry);
    }

private:
    RegisterHook m_Hook;
    FileSystemScope* m_FileSystem = nullptr;
};

// A fresh persistent manager and read service per test, and a folder for files.
class PersistentManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        m_Manager = nullptr;
    }

    std::string PathOf(const std::string& name) const { return m_Folder / name; }

    PersistentManager* m_Manager = nullptr;
    TempFolder m_Folder;
};

// The same with the folder as the current directory, so files are found by their
// plain names as the player's data are; every object still alive is destroyed at
// the end.
class PlayerDataFolderFixture : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        SetCurrentDirectory(m_Folder.Path().c_str());
    }
    void TearDown() override
    {
        // Managers and assets first, then components, then game objects: each
        // may still reach the later ones while it goes (the audio manager
        // releases its sources through their objects' components). Objects
        // are found again by identifier: one may take others with it.
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        std::vector<int32_t> ids;
        for (Object* object : alive)
            ids.push_back(object->GetInstanceID());
        const ClassRecord* kinds[] = {FindClassByName("Component"), FindClassByName("GameObject")};
        const auto rank = [&kinds](const Object& object)
        {
            for (int32_t kind = 0; kind < 2; ++kind)
                if (kinds[kind] != nullptr && object.IsDerivedFrom(*kinds[kind]))
                    return kind + 1;
            return 0;
        };
        for (int32_t pass = 0; pass < 3; ++pass)
            for (int32_t id : ids)
                if (Object* object = Object::IDToPointer(id))
                    if (rank(*object) == pass)
                        DestroySingleObject(object);
        ResetCurrentDirectory();
        PersistentManagerFixture::TearDown();
    }
};

// A serialized file's content for the writer: objects of raw bytes under types
// without trees when no tree is given.
struct TestFileObject
{
    int64_t pathID;
    int32_t classID;
    std::vector<uint8_t> bytes;
};

inline bool WriteTestFile(const std::string& path, const std::vector<TestFileObject>& objects,
                          const std::vector<std::string>& externalPaths = {}, uint32_t version = SerializedFileFormat::kCurrentVersion)
{
    SerializedFileWriterSettings settings;
    settings.version = version;
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    std::vector<int32_t> classes;
    std::vector<uint32_t> typeIndices;
    for (const TestFileObject& object : objects)
    {
        uint32_t typeIndex = 0;
        bool found = false;
        for (size_t i = 0; i < classes.size(); ++i)
        {
            if (classes[i] == object.classID)
            {
                typeIndex = typeIndices[i];
                found = true;
            }
        }
        if (!found)
        {
            SerializedFileWriterType type;
            type.classID = object.classID;
            typeIndex = writer.AddType(type, nullptr);
            classes.push_back(object.classID);
            typeIndices.push_back(typeIndex);
        }
        writer.AddObject(object.pathID, typeIndex, object.bytes);
    }
    for (const std::string& external : externalPaths)
    {
        FileIdentifier reference;
        reference.pathName = external.c_str();
        writer.AddExternalReference(reference);
    }
    std::vector<uint8_t> bytes;
    return writer.Write(bytes) && WriteSerializedFileToDisk(path.c_str(), bytes);
}
