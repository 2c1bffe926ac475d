#pragma once

// Shared fixtures of the serialized-file tests: a sample class with most stored
// forms, a persistent-manager fake that makes references round-trip, files held
// in memory, and the start-up of the object model.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

constexpr int32_t kSampleClassID = 1100;
constexpr int32_t kUnregisteredClassID = 999;
constexpr int32_t kSampleExtraDefault = 77;

// A class with a value of most stored forms; with s_WithExtra it has one more
// field in the middle, as a class does after a change of layout.
class SampleObject : public Object
{
    KORVA_DECLARE_OBJECT_CLASS(SampleObject, Object)

public:
    SampleObject(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Scale, "m_Scale");
        if (s_WithExtra)
            transfer.Transfer(m_Extra, "m_Extra");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Reference, "m_Reference");
        transfer.Transfer(m_Guid, "m_Guid");
        transfer.Transfer(m_Short, "m_Short");
        transfer.Align();
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }

    void ResetToDefaults() override
    {
        m_Count = 0;
        m_Big = 0;
        m_Scale = 0;
        m_Extra = kSampleExtraDefault;
        m_Name.clear();
        m_Values.clear();
        m_Reference = PPtr<Object>();
        m_Guid = GUID();
        m_Short = 0;
        m_Enabled = false;
    }

    // Distinct values per seed; strings of a length that is a multiple of 4 when
    // asked (the oldest format stores no alignment marks).
    void Fill(int seed, bool alignedStrings)
    {
        m_Count = 1000 + seed;
        m_Big = (int64_t(seed) << 40) | 0x12345678;
        m_Scale = 0.5f + float(seed);
        m_Extra = 5000 + seed;
        char name[32];
        snprintf(name, sizeof(name), alignedStrings ? "name%d" : "n%d", alignedStrings ? 1000 + seed : seed);
        m_Name = std::string(name);
        m_Values = {1.0f * float(seed), 2.5f, -3.25f};
        m_Reference = PPtr<Object>(2 * 1000 + 10 + seed);
        m_Guid.data[0] = 0xA0000000u + uint32_t(seed);
        m_Guid.data[3] = 0x0000000Bu;
        m_Short = int16_t(-7 - seed);
        m_Enabled = (seed % 2) == 1;
    }

    // Every stored field equal (m_Extra only when both sides stored it). A tree
    // without meta flags cannot place the field behind the padding after
    // m_Short, so it is compared only when the padding is known.
    void ExpectSameStoredFields(const SampleObject& other, bool paddingKnown = true) const
    {
        EXPECT_EQ(m_Count, other.m_Count);
        EXPECT_EQ(m_Big, other.m_Big);
        EXPECT_EQ(m_Scale, other.m_Scale);
        EXPECT_EQ(m_Name, other.m_Name);
        EXPECT_EQ(m_Values, other.m_Values);
        EXPECT_EQ(m_Reference.GetInstanceID(), other.m_Reference.GetInstanceID());
        EXPECT_EQ(m_Guid, other.m_Guid);
        EXPECT_EQ(m_Short, other.m_Short);
        if (paddingKnown)
        {
            EXPECT_EQ(m_Enabled, other.m_Enabled);
        }
    }

    static inline bool s_WithExtra = false;

    int32_t m_Count = 0;
    int64_t m_Big = 0;
    float m_Scale = 0;
    int32_t m_Extra = kSampleExtraDefault;
    std::string m_Name;
    std::vector<float> m_Values;
    PPtr<Object> m_Reference;
    GUID m_Guid;
    int16_t m_Short = 0;
    bool m_Enabled = false;
};

// Stored references are (file, path) pairs; this fake maps instance identifier
// f * 1000 + p to (f, p) and back, so that references survive a round trip.
class RoundTripPersistentManager : public IPersistentManager
{
public:
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        out.fileID = instanceID / 1000;
        out.pathID = instanceID % 1000;
    }
    void ResolveLocalIDInLoadingFile(const FileIDAndPathID& reference, int32_t& outInstanceID) override
    {
        // Corrupt files give any pair: wrap instead of overflowing.
        outInstanceID = static_cast<int32_t>(static_cast<uint32_t>(reference.fileID) * 1000u + static_cast<uint32_t>(reference.pathID));
    }
    void DetachObjectFromFile(int32_t, int32_t) override {}
};

// Starts the object model with the sample class, the file system and the
// asynchronous reader once per test process.
class SerializedFileTestEnvironment : public ObjectModelEnvironment
{
protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        ClassRegistration registration;
        registration.record.base = &Object::GetClassRecordStatic();
        registration.record.factory = &ProduceObject<SampleObject>;
        registration.record.className = "SampleObject";
        registration.record.classID = kSampleClassID;
        registration.record.size = sizeof(SampleObject);
        registration.staticRecord = &SampleObject::s_ClassRecord;
        registry.RegisterClass(registration);
        RegisterObjectTransferFunctions(kSampleClassID, ObjectTransfersOf<SampleObject>::Get());
    }

    void AfterStartup() override
    {
        m_FileSystem = new FileSystemScope();
        CreateAsyncReadManager();
        SetIPersistentManager(&m_PersistentManager);
    }

    void BeforeShutdown() override
    {
        SetIPersistentManager(nullptr);
        DestroyAsyncReadManager();
        delete m_FileSystem;
        UnregisterObjectTransferFunctions(kSampleClassID);
    }

private:
    FileSystemScope* m_FileSystem = nullptr;
    RoundTripPersistentManager m_PersistentManager;
};

// The bytes of a serialized file as a block source, for opening files that are
// only in memory.
class SerializedBytesInMemory
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit SerializedBytesInMemory(const std::vector<uint8_t>& bytes) : m_Bytes(bytes)
    {
        m_Bytes.resize(std::max<size_t>(m_Bytes.size(), 1));
        for (size_t at = 0; at < m_Bytes.size(); at += kBlockSize)
            m_Blocks.push_back(m_Bytes.data() + at);
        m_Length = bytes.size();
    }

    // A new block source for the file to adopt (label File).
    CacheReaderBase* NewSource() { return KORVA_NEW(MemoryCacherReadBlocks, MemLabel::File, m_Blocks.data(), m_Length, kBlockSize); }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Blocks;
    uint64_t m_Length = 0;
};

// A file made under label Serialization and released at the end of the scope.
class ScopedSerializedFile
{
public:
    ScopedSerializedFile() : m_File(KORVA_NEW(SerializedFile, MemLabel::Serialization)) {}
    ~ScopedSerializedFile() { m_File->Release(); }
    ScopedSerializedFile(const ScopedSerializedFile&) = delete;
    ScopedSerializedFile& operator=(const ScopedSerializedFile&) = delete;

    SerializedFile* operator->() const { return m_File; }
    SerializedFile& operator*() const { return *m_File; }

private:
    SerializedFile* m_File;
};

// A sample object made by its class's factory, destroyed at the end of the scope.
class ScopedSample
{
public:
    ScopedSample()
        : m_Object(static_cast<SampleObject*>(
              CreateObjectFromClassRecord(FindClassByClassID(kSampleClassID), 0, MemLabel::BaseObject, kCreateObjectDefault)))
    {
    }
    ~ScopedSample() { DestroySingleObject(m_Object); }
    ScopedSample(const ScopedSample&) = delete;
    ScopedSample& operator=(const ScopedSample&) = delete;

    SampleObject* operator->() const { return m_Object; }
    SampleObject& operator*() const { return *m_Object; }

private:
    SampleObject* m_Object;
};

// The stream-write bytes and the type tree of a sample value.
inline std::vector<uint8_t> SampleBytes(SampleObject& sample)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteObjectBytes(sample, bytes, kTransferFileIdentifiers));
    return bytes;
}

inline TypeTree SampleTree(SampleObject& sample)
{
    TypeTree tree;
    BuildObjectTypeTree(sample, "SampleObject", tree);
    return tree;
}
