// Corrupted serialized files: every byte of the header and metadata mutated,
// counts that cannot fit, truncations at each metadata boundary. Each open must
// fail cleanly or give a file whose objects can all be read, under the address
// and undefined-behaviour sanitizers.

#include "Runtime/Persistence/Tests/SerializedFileTestSupport.h"

#include <cstring>

using namespace SerializedFileFormat;

namespace
{
struct WrittenFile
{
    std::vector<uint8_t> bytes;
    SerializedFileWriteLayout layout;
};

WrittenFile WriteFile(uint32_t version, bool bigEndian, bool typeTrees)
{
    WrittenFile file;
    ScopedSample sample;
    SerializedFileWriterSettings settings;
    settings.version = version;
    settings.bigEndian = bigEndian;
    settings.typeTrees = typeTrees;
    SerializedFileWriter writer(settings);
    const TypeTree tree = SampleTree(*sample);
    SerializedFileWriterType type;
    type.classID = kSampleClassID;
    const uint32_t index = writer.AddType(type, &tree);
    for (int seed = 0; seed < 2; ++seed)
    {
        sample->Fill(seed, false);
        writer.AddObject(10 + seed, index, SampleBytes(*sample));
    }
    writer.AddScriptType(LocalSerializedObjectIdentifier{1, 42});
    FileIdentifier reference;
    reference.pathName = "sharedassets0.assets";
    writer.AddExternalReference(reference);
    EXPECT_TRUE(writer.Write(file.bytes, &file.layout));
    return file;
}

// Opens the bytes; when they open, reads every listed object.
int32_t OpenAndReadAll(const std::vector<uint8_t>& bytes, SampleObject& target)
{
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    const int32_t result = file->Open(memory.NewSource(), nullptr, 0);
    EXPECT_TRUE(result == kHeaderOK || result == kHeaderInvalid || result == kHeaderTooNew) << result;
    if (result == kHeaderOK)
    {
        for (const ObjectInfo& info : file->GetObjects())
            file->ReadObject(info.pathID, 1, true, nullptr, nullptr, target);
        for (size_t i = 1; i < file->GetObjects().size(); ++i)
            EXPECT_LE(file->GetObjects()[i - 1].pathID, file->GetObjects()[i].pathID);
    }
    return result;
}

void StoreU32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value, bool bigEndian)
{
    if (bigEndian)
        value = __builtin_bswap32(value);
    memcpy(bytes.data() + at, &value, 4);
}

class SerializedFileCorruptionTest : public ::testing::Test
{
protected:
    LogCapture m_Log;
};

struct Layout
{
    uint32_t version;
    bool bigEndian;
    bool typeTrees;
};

const Layout kLayouts[] = {
    {17, false, true}, {17, true, false}, {15, true, true}, {12, false, true},
    {10, true, true},  {8, false, true},  {5, true, true},  {3, false, true},
};

TEST_F(SerializedFileCorruptionTest, EveryHeaderAndMetadataByteMutated)
{
    ScopedSample target;
    for (const Layout& l : kLayouts)
    {
        SCOPED_TRACE(testing::Message() << "version " << l.version << (l.bigEndian ? " big-endian" : ""));
        const WrittenFile written = WriteFile(l.version, l.bigEndian, l.typeTrees);
        ASSERT_EQ(kHeaderOK, OpenAndReadAll(written.bytes, *target));
        // The header, then the metadata wherever it lies (with the endianness
        // byte in front of it below version 9).
        std::vector<uint64_t> positions;
        for (uint64_t at = 0; at < kHeaderSize; ++at)
            positions.push_back(at);
        const uint64_t metadataBegin =
            l.version >= kVersionMetadataAtStart ? written.layout.metadataStart : written.layout.metadataStart - 1;
        for (uint64_t at = metadataBegin; at < written.layout.metadataEnd; ++at)
            positions.push_back(at);
        for (uint64_t at : positions)
        {
            const uint8_t original = written.bytes[at];
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(original ^ 0x01), uint8_t(original ^ 0x80)})
            {
                if (value == original)
                    continue;
                std::vector<uint8_t> bytes = written.bytes;
                bytes[at] = value;
                OpenAndReadAll(bytes, *target);
            }
        }
    }
}

TEST_F(SerializedFileCorruptionTest, CountsThatCannotFitAreRefused)
{
    ScopedSample target;
    for (const Layout& l : kLayouts)
    {
        SCOPED_TRACE(testing::Message() << "version " << l.version);
        const WrittenFile written = WriteFile(l.version, l.bigEndian, l.typeTrees);
        std::vector<uint64_t> counts = {written.layout.typeCountAt, written.layout.objectCountAt, written.layout.externalCountAt};
        if (l.version >= kVersionScriptTypes)
            counts.push_back(written.layout.scriptTypeCountAt);
        for (uint64_t at : counts)
        {
            for (uint32_t value : {0x7FFFFFFFu, 0x10000000u, 0x00FFFFFFu, 0xFFFFFFFFu, 0x80000000u})
            {
                SCOPED_TRACE(testing::Message() << "count at " << at << " set to " << value);
                std::vector<uint8_t> bytes = written.bytes;
                StoreU32(bytes, at, value, l.bigEndian);
                EXPECT_EQ(kHeaderInvalid, OpenAndReadAll(bytes, *target));
            }
        }
    }
}

TEST_F(SerializedFileCorruptionTest, TypeTreeThatCannotFitIsRefused)
{
    ScopedSample target;
    const WrittenFile written = WriteFile(17, false, true);
    // Class identifier, stripped flag, script type index and type hash come first.
    const uint64_t tree = written.layout.typeRecordAt[0] + 4 + 1 + 2 + 16;
    for (uint64_t field : {tree, tree + 4})
    {
        for (uint32_t value : {0xFFFFFFFFu, 0x0AAAAAABu, 0x7FFFFFFFu})
        {
            std::vector<uint8_t> bytes = written.bytes;
            StoreU32(bytes, field, value, false);
            EXPECT_EQ(kHeaderInvalid, OpenAndReadAll(bytes, *target));
        }
    }
}

TEST_F(SerializedFileCorruptionTest, TruncationAtEveryMetadataBoundary)
{
    ScopedSample target;
    for (const Layout& l : kLayouts)
    {
        SCOPED_TRACE(testing::Message() << "version " << l.version);
        const WrittenFile written = WriteFile(l.version, l.bigEndian, l.typeTrees);
        const SerializedFileWriteLayout& layout = written.layout;
        std::vector<uint64_t> boundaries = {layout.metadataStart, layout.typeCountAt, layout.objectCountAt, layout.externalCountAt};
        if (l.version >= kVersionBuildTarget)
            boundaries.push_back(layout.buildTargetAt);
        if (l.version >= kVersionScriptTypes)
            boundaries.push_back(layout.scriptTypeCountAt);
        for (const std::vector<uint64_t>* records : {&layout.typeRecordAt, &layout.objectRecordAt, &layout.externalRecordAt})
            boundaries.insert(boundaries.end(), records->begin(), records->end());

        for (uint64_t boundary : boundaries)
        {
            for (uint64_t delta = 0; delta < 4; ++delta)
            {
                const uint64_t cut = boundary + delta;
                SCOPED_TRACE(testing::Message() << "cut at " << cut);
                // The file itself ends there: it is shorter than its header says.
                std::vector<uint8_t> shorter(written.bytes.begin(), written.bytes.begin() + cut);
                EXPECT_EQ(kHeaderInvalid, OpenAndReadAll(shorter, *target));

                // The metadata ends there, inside a fixed-size field or before a
                // record its count announces.
                if (l.version >= kVersionMetadataAtStart)
                {
                    std::vector<uint8_t> bytes = written.bytes;
                    Header header;
                    ParseHeader(bytes.data(), header);
                    header.metadataSize = uint32_t(cut - kHeaderSize);
                    WriteHeader(header, bytes.data());
                    if (header.metadataSize != 0)
                    {
                        EXPECT_EQ(kHeaderInvalid, OpenAndReadAll(bytes, *target));
                    }
                }
            }
        }

        // Cut in the user information, the one field that may end with the
        // metadata: the file still opens.
        if (l.version >= kVersionUserInformation && l.version >= kVersionMetadataAtStart)
        {
            std::vector<uint8_t> bytes = written.bytes;
            Header header;
            ParseHeader(bytes.data(), header);
            header.metadataSize = uint32_t(layout.userInformationAt - kHeaderSize);
            WriteHeader(header, bytes.data());
            EXPECT_EQ(kHeaderOK, OpenAndReadAll(bytes, *target));
        }
    }
}

// The stored layout of the stalling file: the sample's fields with a plain and
// a nested array after the values, which the running class does not ask for.
struct StalledLayout
{
    int32_t m_Count = 3;
    int64_t m_Big = 4;
    float m_Scale = 1;
    std::string m_Name = "stall";
    std::vector<float> m_Values = {1, 2, 3};
    std::vector<float> m_Skipped = {4, 5, 6};
    std::vector<std::vector<float>> m_Grid = {{1}, {2}};
    PPtr<Object> m_Reference;
    GUID m_Guid;
    int16_t m_Short = 5;
    bool m_Enabled = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Skipped, "m_Skipped");
        transfer.Transfer(m_Grid, "m_Grid");
        transfer.Transfer(m_Reference, "m_Reference");
        transfer.Transfer(m_Guid, "m_Guid");
        transfer.Transfer(m_Short, "m_Short");
        transfer.Align();
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
};

// A small file from our writer whose tree says the array elements take no
// bytes (byte size -1, no children, not an array) while the data claims 2^31 - 1
// of them, in a plain array and in every level of a nested one, both of which
// every later field search passes.
std::vector<uint8_t> WriteStallingFile(uint64_t& objectStart, uint64_t& objectSize)
{
    StalledLayout layout;
    TypeTree tree;
    BuildObjectTypeTree(layout, "SampleObject", tree);
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), "float") == 0 && tree.GetNode(i).m_Level > 1)
            tree.GetNode(i).m_ByteSize = -1;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteObjectBytes(layout, bytes, kTransferFileIdentifiers));
    // The count of the skipped values, and every word of the grid from its count on.
    const size_t skippedCount = 4 + 8 + 4 + 4 + 8 + 4 + 3 * 4;
    const size_t gridCount = skippedCount + 4 + 3 * 4;
    const size_t gridEnd = gridCount + 4 + 2 * 8;
    for (size_t at = skippedCount; at < gridEnd; at += 4)
    {
        if (at == skippedCount || at >= gridCount)
        {
            const int32_t huge = INT32_MAX;
            memcpy(bytes.data() + at, &huge, 4);
        }
    }

    SerializedFileWriter writer;
    SerializedFileWriterType type;
    type.classID = kSampleClassID;
    const uint32_t index = writer.AddType(type, &tree);
    writer.AddObject(1, index, bytes);
    std::vector<uint8_t> file;
    SerializedFileWriteLayout written;
    EXPECT_TRUE(writer.Write(file, &written));
    objectStart = written.objectDataAt.empty() ? 0 : written.objectDataAt[0];
    objectSize = bytes.size();
    return file;
}

// Elements that take no bytes end the walks over their arrays: the read that
// once ran for minutes visits a few hundred nodes and reports the corruption.
TEST_F(SerializedFileCorruptionTest, ElementsWithoutBytesDoNotStallTheConvertingRead)
{
    uint64_t objectStart = 0;
    uint64_t objectSize = 0;
    const std::vector<uint8_t> bytes = WriteStallingFile(objectStart, objectSize);
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, file->Open(memory.NewSource(), nullptr, 0));
    ASSERT_EQ(file->GetTypes().size(), 1u);
    const TypeTree* stored = file->GetTypes()[0].typeTree;
    ASSERT_NE(stored, nullptr);

    ScopedSample target;
    ConvertingReadTransfer transfer;
    transfer.SetupRead(*stored, *file->GetCacheReader(), objectStart, objectSize, kTransferFileIdentifiers, MemLabel::BaseObject);
    ObjectTransfersOf<SampleObject>::RunConverting(*target, transfer);
    transfer.EndRead();
    EXPECT_LT(transfer.GetWalkSteps(), 2000u) << "work bounded by the object's " << objectSize << " bytes";
    EXPECT_EQ(target->m_Values, std::vector<float>(3, 1.0f)) << "elements without bytes all read the same place";
    EXPECT_EQ(target->m_Name, "stall");
    EXPECT_GE(m_Log.Count("is corrupted!"), 1);

    m_Log.Clear();
    bool converted = false;
    file->ReadObject(1, 1, true, nullptr, &converted, *target);
    EXPECT_TRUE(converted);
    EXPECT_GE(m_Log.Count("is corrupted!"), 1);
}
} // namespace
