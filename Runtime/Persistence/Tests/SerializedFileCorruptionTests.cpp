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
        const uint64_t metadataBegin = l.version >= kVersionMetadataAtStart ? written.layout.metadataStart
                                                                             : written.layout.metadataStart - 1;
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
        std::vector<uint64_t> counts = {written.layout.typeCountAt, written.layout.objectCountAt,
                                        written.layout.externalCountAt};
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
        std::vector<uint64_t> boundaries = {layout.metadataStart, layout.typeCountAt, layout.objectCountAt,
                                            layout.externalCountAt};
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
} // namespace
