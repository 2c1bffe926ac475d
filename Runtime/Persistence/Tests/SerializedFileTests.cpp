// Serialized files written by the tool writer and read back by the engine's
// reader: every format version, both byte orders, with and without type trees,
// inside containers; the converting read; the metadata rules and fix-ups.

#include "Runtime/Persistence/Tests/SerializedFileTestSupport.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"

using namespace SerializedFileFormat;

namespace
{
// What WriteSampleFile made: the file itself, the positions of its parts, and which sample is
// stored under which path. Tests compare reads with it, or patch a copy of the bytes at a recorded
// position to make a damaged file.
struct SampleFile
{
    std::vector<uint8_t> bytes;
    // Positions in bytes, as the writer reports them. Tests that overwrite a stored field start
    // from these instead of working out the metadata layout again.
    SerializedFileWriteLayout layout;
    // Path identifier -> seed of the stored sample, in path order.
    std::vector<std::pair<int64_t, int>> objects;
};

// The four identifier words differ from each other, so a reader that mixes up their order fails
// the comparison.
FileIdentifier SharedAssetsReference()
{
    FileIdentifier reference;
    reference.pathName = "sharedassets0.assets";
    reference.guid.data[0] = 0x11;
    reference.guid.data[1] = 0x22;
    reference.guid.data[2] = 0x33;
    reference.guid.data[3] = 0x44;
    reference.type = 2;
    return reference;
}

// Sets the class alone and leaves the other members at their defaults. Tests that need a script
// type index, an old hash or a listed identifier set it on the result before AddType.
SerializedFileWriterType TypeOfClass(int32_t classID)
{
    SerializedFileWriterType type;
    type.classID = classID;
    return type;
}

// Three samples listed out of order, one script type, one external reference.
SampleFile WriteSampleFile(const SerializedFileWriterSettings& settings, bool alignedStrings = false)
{
    // The stored layout follows SampleObject::s_WithExtra at the time of this call, for the tree
    // and for the object bytes alike. A test that wants the class to differ from the file changes
    // the flag after this function returns.
    SampleFile file;
    ScopedSample sample;
    SerializedFileWriter writer(settings);
    const TypeTree tree = SampleTree(*sample);
    const uint32_t type = writer.AddType(TypeOfClass(kSampleClassID), &tree);
    // The third identifier needs more than 32 bits where the format has long identifiers, so a
    // reader that drops the upper half returns 5 and fails. Older versions get 100000, which fits
    // into 32 bits.
    const int64_t ids[3] = {7, 3, settings.version >= kVersionLongPathID ? (int64_t(1) << 40) + 5 : 100000};
    for (int seed = 0; seed < 3; ++seed)
    {
        // One sample is refilled for each object. That works because SampleBytes returns a vector
        // of its own, so a later Fill does not touch bytes already handed to the writer.
        sample->Fill(seed, alignedStrings);
        writer.AddObject(ids[seed], type, SampleBytes(*sample));
    }
    // The same pairs in ascending path order: path 3 was added second and holds seed 1, path 7 was
    // added first and holds seed 0. The round-trip test compares this list with the loaded table
    // index by index.
    file.objects = {{3, 1}, {7, 0}, {ids[2], 2}};
    writer.AddScriptType(LocalSerializedObjectIdentifier{1, 42});
    writer.AddExternalReference(SharedAssetsReference());
    // EXPECT and not ASSERT, because a fatal Google Test assertion can stand only in a function
    // that returns void. After a failure the caller still gets the struct, with whatever the
    // writer left in it.
    EXPECT_TRUE(writer.Write(file.bytes, &file.layout));
    return file;
}

// The source made here points into the blocks that memory owns, so memory has to outlive the file.
// Callers declare memory first, and the reverse order of destruction then releases the file before
// its bytes go away.
int32_t OpenInMemory(ScopedSerializedFile& file, SerializedBytesInMemory& memory, uint32_t openFlags = 0)
{
    return file->Open(memory.NewSource(), nullptr, openFlags);
}

// Members not set here keep the writer's defaults, among them the engine version and the build
// target. Tests of those two checks replace them on the returned settings.
SerializedFileWriterSettings Settings(uint32_t version, bool bigEndian = false, bool typeTrees = true)
{
    SerializedFileWriterSettings settings;
    settings.version = version;
    settings.bigEndian = bigEndian;
    settings.typeTrees = typeTrees;
    return settings;
}

// Base of the tests here. The layout flag is static and so outlives a test; it is cleared before
// and after each one, because a test that stops at a failed ASSERT would otherwise leave its
// layout to the next.
class SerializedFileTest : public ::testing::Test
{
protected:
    void SetUp() override { SampleObject::s_WithExtra = false; }
    void TearDown() override { SampleObject::s_WithExtra = false; }

    TempFolder m_Folder;
    // A new capture for each test keeps message counts from carrying over. Tests that count
    // messages separately for each case also call Clear at the start of the case.
    LogCapture m_Log;
};

struct RoundTripCase
{
    uint32_t version;
    bool bigEndian;
    bool typeTrees;
    uint64_t offset; // of the serialized file inside its container; 0 for a file of its own
};

// Builds the product of version, byte order, type trees and container offset. Versions 2 to 12
// give 4 cases each and versions from 13 on give 8, so with a current version of 17 there are 44 +
// 40 = 84 cases.
std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (uint32_t version = 2; version <= kCurrentVersion; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            for (bool typeTrees : {true, false})
            {
                // Before version 13 every file has type trees.
                if (!typeTrees && version < kVersionTypeTreeFlagAndHashes)
                    continue;
                // The second offset is 4108, a multiple of 4 but not of 8. A reader that took
                // stored positions from the start of the container, and not from the start of the
                // serialized file, would land on the wrong bytes.
                for (uint64_t offset : {uint64_t(0), uint64_t(4096 + 12)})
                    cases.push_back({version, bigEndian, typeTrees, offset});
            }
        }
    }
    return cases;
}

// Goes through a real file on disk, unlike most tests here, because the offset and size arguments
// belong to the path form of Open. The cases share one path, so each iteration writes the
// container anew before it opens it.
TEST_F(SerializedFileTest, EveryVersionByteOrderAndContainerRoundTrips)
{
    for (const RoundTripCase& c : RoundTripCases())
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.bigEndian ? " big-endian" : " little-endian")
                                        << (c.typeTrees ? " with trees" : " without trees") << " at offset " << c.offset);
        // Version 3 stores no meta flags, so alignment is not recorded: its
        // samples use strings whose lengths need no padding, and the field
        // behind other padding is read from the wrong place by design.
        const bool alignedStrings = c.version == 3;
        const bool paddingKnown = !(c.typeTrees && c.version == 3);
        const SampleFile written = WriteSampleFile(Settings(c.version, c.bigEndian, c.typeTrees), alignedStrings);
        const std::string path = m_Folder / "container.bin";
        ASSERT_TRUE(WriteSerializedFileToDisk(path.c_str(), written.bytes, c.offset, 100));

        ScopedSerializedFile file;
        // A file of its own is opened with kWholeFile, so no size is named. Inside a container the
        // size has to be passed, since the end of the container is not the end of the serialized
        // file.
        const int64_t size = c.offset == 0 ? SerializedFile::kWholeFile : int64_t(written.bytes.size());
        ASSERT_EQ(kHeaderOK, file->Open(path.c_str(), nullptr, SerializedFile::kDefaultCacheSize, 0, uint32_t(c.offset), size));

        EXPECT_EQ(c.bigEndian, file->IsSwapped());
        EXPECT_EQ(c.typeTrees, file->HasTypeTrees());
        // Settings leaves the build target alone, so 9 is the writer's default. Versions that
        // store no target have to report kBuildTargetUnread and not a made-up platform.
        EXPECT_EQ(c.version >= kVersionBuildTarget ? 9 : kBuildTargetUnread, file->GetBuildTarget());
        ASSERT_EQ(3u, file->GetObjects().size());
        for (size_t i = 0; i < written.objects.size(); ++i)
            EXPECT_EQ(written.objects[i].first, file->GetObjects()[i].pathID);
        EXPECT_EQ(written.objects.back().first, file->GetHighestID());
        // 4 lies between the stored paths 3 and 7, so a search that returned the nearest entry
        // without comparing identifiers would fail here.
        EXPECT_FALSE(file->HasObject(4));

        ASSERT_EQ(1u, file->GetExternalRefs().size());
        const FileIdentifier& reference = file->GetExternalRefs()[0];
        EXPECT_EQ("sharedassets0.assets", reference.pathName);
        // Older versions are checked by path name alone; the identifier and the type of a
        // reference are compared from this version on.
        if (c.version >= kVersionUserInformation)
        {
            EXPECT_EQ(SharedAssetsReference().guid, reference.guid);
            EXPECT_EQ(2, reference.type);
        }
        if (c.version >= kVersionScriptTypes)
        {
            ASSERT_EQ(1u, file->GetScriptTypes().size());
            EXPECT_EQ((LocalSerializedObjectIdentifier{1, 42}), file->GetScriptTypes()[0]);
        }

        for (const auto& [pathID, seed] : written.objects)
        {
            ScopedSample expected;
            expected->Fill(seed, alignedStrings);
            ScopedSample read;
            // A pointer that is neither null nor a real tree, and is not dereferenced. ReadObject
            // has to overwrite it, with null for a file without trees, or the check after the read
            // fails. The flag below starts as true for the same reason.
            const TypeTree* tree = reinterpret_cast<const TypeTree*>(1);
            bool converted = true;
            file->ReadObject(pathID, 1, true, &tree, &converted, *read);
            expected->ExpectSameStoredFields(*read, paddingKnown);
            // Version 3 is the one case expected to convert: its stored tree has no meta flags and
            // so does not match the tree of the class. In the other cases the plain stream read
            // has to be chosen.
            EXPECT_EQ(c.typeTrees && c.version == 3, converted);
            EXPECT_EQ(c.typeTrees, tree != nullptr);
            EXPECT_TRUE(read->IsPersistent());
        }
    }
    // The log is not cleared between cases, so these two counts cover the whole matrix.
    EXPECT_EQ(0, m_Log.Count("corrupted"));
    EXPECT_EQ(0, m_Log.Count("Mismatched"));
}

// Gives the class a field that the file does not have. The stored tree then differs from the
// current one, and the fields have to be matched through the tree, since a plain read would take
// the bytes of m_Name for m_Extra.
TEST_F(SerializedFileTest, StoredTreeWithoutNewFieldReadsThroughConversion)
{
    struct Case
    {
        uint32_t version;
        bool bigEndian;
    };
    for (const Case& c : {Case{17, false}, Case{17, true}, Case{12, true}, Case{9, false}})
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.bigEndian ? " big-endian" : ""));
        SampleObject::s_WithExtra = false;
        const SampleFile written = WriteSampleFile(Settings(c.version, c.bigEndian));
        // Must come after writing and before reading: the file is made without the field, and the
        // class then has it. Set earlier, it would give both sides the same layout and nothing
        // would be converted.
        SampleObject::s_WithExtra = true;
        SerializedBytesInMemory memory(written.bytes);
        ScopedSerializedFile file;
        ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
        for (const auto& [pathID, seed] : written.objects)
        {
            ScopedSample expected;
            expected->Fill(seed, false);
            ScopedSample read;
            // Neither the default 77 nor a value that Fill gives. Finding 77 afterwards proves
            // that the read put the default back, and did not just leave the member alone.
            read->m_Extra = -1;
            bool converted = false;
            file->ReadObject(pathID, 1, true, nullptr, &converted, *read);
            EXPECT_TRUE(converted);
            expected->ExpectSameStoredFields(*read);
            EXPECT_EQ(kSampleExtraDefault, read->m_Extra) << "a field that is not stored keeps its default";
        }
        // The result of the comparison is kept in the type record: 1 for a tree that differs, 0
        // for one that matches, and -1 while no comparison has been made.
        EXPECT_EQ(1, file->GetTypes()[0].differs);
    }
    EXPECT_EQ(0, m_Log.Count("corrupted"));
}

// Follows the cached comparison through its first use: opening leaves it at -1, and the first read
// sets it to 0 and takes the plain path.
TEST_F(SerializedFileTest, MatchingTreeIsComparedOnceAndReadPlainly)
{
    const SampleFile written = WriteSampleFile(Settings(17));
    SerializedBytesInMemory memory(written.bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    EXPECT_EQ(-1, file->GetTypes()[0].differs);
    ScopedSample read;
    bool converted = true;
    // The third argument is false here and true in the other tests; with false the object must not
    // be marked as persistent.
    file->ReadObject(7, 1, false, nullptr, &converted, *read);
    EXPECT_FALSE(converted);
    EXPECT_EQ(0, file->GetTypes()[0].differs);
    EXPECT_FALSE(read->IsPersistent());
}

// Says that every sample waits for its script, as a script behaviour read
// before its script is bound does.
class SamplesAwaitScripts : public ScriptBehaviourLoadHooks
{
public:
    bool IsLayoutAwaitingScript(Object& object) override { return object.GetClassRecord().classID == kSampleClassID; }
};

TEST_F(SerializedFileTest, AnObjectAwaitingItsScriptIsReadConvertingWithoutComparing)
{
    // Its tree now would be its base's alone: however well it matches the
    // stored one, the read takes the converting path and the type stays
    // uncompared, while the same type compared before keeps its result.
    for (const bool comparedBefore : {false, true})
    {
        SCOPED_TRACE(comparedBefore ? "compared before" : "not compared");
        for (const bool bigEndian : {false, true})
        {
            const SampleFile written = WriteSampleFile(Settings(17, bigEndian));
            SerializedBytesInMemory memory(written.bytes);
            ScopedSerializedFile file;
            ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
            bool converted = true;
            if (comparedBefore)
            {
                // Reads one object before the hooks are installed, so the type record already
                // holds 0 when the waiting object is read. The read under the hooks must then
                // leave that 0 in place.
                ScopedSample plain;
                file->ReadObject(7, 1, true, nullptr, &converted, *plain);
                EXPECT_FALSE(converted);
            }
            SamplesAwaitScripts hooks;
            // The hooks are a local object registered through a global pointer, so they have to be
            // taken out before the scope ends. No ASSERT stands between the two calls, since its
            // early return would leave the pointer to a dead object.
            SetScriptBehaviourLoadHooks(&hooks);
            ScopedSample read;
            // Reset to the opposite of what is expected, so the true below can only come from this
            // read and not from the value set earlier.
            converted = false;
            file->ReadObject(3, 1, true, nullptr, &converted, *read);
            SetScriptBehaviourLoadHooks(nullptr);
            EXPECT_TRUE(converted);
            EXPECT_EQ(comparedBefore ? 0 : -1, file->GetTypes()[0].differs);
            ScopedSample expected;
            expected->Fill(1, false);
            expected->ExpectSameStoredFields(*read);

            // Bound, the same object is compared and read plainly.
            ScopedSample again;
            // The flag still holds true from the converting read, so the check for false also
            // shows that a plain read clears it.
            file->ReadObject(3, 1, true, nullptr, &converted, *again);
            EXPECT_FALSE(converted);
            EXPECT_EQ(0, file->GetTypes()[0].differs);
            expected->ExpectSameStoredFields(*again);
        }
    }
    EXPECT_EQ(0, m_Log.Count("serialization"));
}

// The file is little-endian while the open flag asks for swapping. Without the extra field the
// object takes the stream read, with it the converting read, and both have to follow the header.
TEST_F(SerializedFileTest, OpenerByteOrderGuessIsOverriddenByTheHeader)
{
    // The opener's swap flag is only a guess; the header decides, for the
    // stream read and for the converting read alike.
    for (bool withExtra : {false, true})
    {
        SampleObject::s_WithExtra = false;
        const SampleFile written = WriteSampleFile(Settings(17));
        SampleObject::s_WithExtra = withExtra;
        SerializedBytesInMemory memory(written.bytes);
        ScopedSerializedFile file;
        ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory, SerializedFile::kOpenFlagSwapBytes));
        EXPECT_FALSE(file->IsSwapped());
        ScopedSample expected;
        expected->Fill(1, false);
        ScopedSample read;
        file->ReadObject(3, 1, true, nullptr, nullptr, *read);
        expected->ExpectSameStoredFields(*read);
    }
}

// Uses paths 10, 20 and 30, where 20 has a class that is not registered, and 25 as a path that is
// missing between two present ones.
TEST_F(SerializedFileTest, ObjectTableQueries)
{
    ScopedSample sample;
    SerializedFileWriter writer(Settings(17));
    const TypeTree tree = SampleTree(*sample);
    const uint32_t sampleType = writer.AddType(TypeOfClass(kSampleClassID), &tree);
    const uint32_t unknownType = writer.AddType(TypeOfClass(kUnregisteredClassID), &tree);
    writer.AddObject(10, sampleType, SampleBytes(*sample));
    writer.AddObject(20, unknownType, SampleBytes(*sample));
    writer.AddObject(30, sampleType, SampleBytes(*sample));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));

    // The listing leaves out path 20, whose class has no record to make an object from, and keeps
    // the remaining paths in ascending order.
    dynamic_array<int64_t> producible(MemLabel::Serialization);
    file->ListProducibleObjects(producible);
    ASSERT_EQ(2u, producible.size());
    EXPECT_EQ(10, producible[0]);
    EXPECT_EQ(30, producible[1]);

    EXPECT_EQ(&SampleObject::GetClassRecordStatic(), file->GetClassRecord(10));
    EXPECT_EQ(nullptr, file->GetClassRecord(20));
    int32_t classID = 0;
    // Starts with a value that is not the expected one, so {-1, 0}, the answer for an object
    // without a script, has to be written by the call. The label starts at 0 for the same reason.
    LocalSerializedObjectIdentifier script{5, 5};
    MemoryLabel label = 0;
    // The unregistered class still yields its data: the class identifier comes from the file and
    // needs no class record, unlike GetClassRecord, which returns null for the same path.
    EXPECT_TRUE(file->GetProduceData(20, classID, script, label));
    EXPECT_EQ(kUnregisteredClassID, classID);
    EXPECT_EQ((LocalSerializedObjectIdentifier{-1, 0}), script);
    EXPECT_EQ(MemLabel::BaseObject, label);
    EXPECT_FALSE(file->GetProduceData(25, classID, script, label));

    // An object that is not listed is left as it is.
    ScopedSample untouched;
    untouched->m_Count = 99;
    bool converted = true;
    file->ReadObject(25, 1, true, nullptr, &converted, *untouched);
    EXPECT_EQ(99, untouched->m_Count);
    EXPECT_FALSE(converted);
    EXPECT_FALSE(untouched->IsPersistent());

    // References can also be added after opening. This file stores none, so the new one lands at
    // index 0.
    file->AddExternalReference(SharedAssetsReference());
    ASSERT_EQ(1u, file->GetExternalRefs().size());
    EXPECT_EQ(SharedAssetsReference().guid, file->GetExternalRefs()[0].guid);
}

TEST_F(SerializedFileTest, HeaderRules)
{
    const SampleFile written = WriteSampleFile(Settings(17));
    const uint32_t fileSize = uint32_t(written.bytes.size());
    Header original;
    ParseHeader(written.bytes.data(), original);
    // Each case edits a fresh copy of the valid header, so it differs from it in one field and a
    // wrong result points at the rule for that field.
    const auto with = [&](auto edit)
    {
        Header header = original;
        edit(header);
        return header;
    };
    // The size cases sit one past the limit: metadata one byte longer than the space behind the
    // header, a file size one above the real one, a data offset one past the end. The unedited
    // header comes last and shows that rewriting the header does not by itself spoil the file.
    const std::vector<std::pair<Header, int32_t>> cases = {
        {with([](Header& h) { h.version = 18; }), kHeaderTooNew},
        {with([](Header& h) { h.version = 1; }), kHeaderInvalid},
        {with([](Header& h) { h.endianness = 2; }), kHeaderInvalid},
        {with([](Header& h) { h.metadataSize = 0; }), kHeaderInvalid},
        {with([](Header& h) { h.metadataSize = kInvalidSize; }), kHeaderInvalid},
        {with([&](Header& h) { h.metadataSize = fileSize - kHeaderSize + 1; }), kHeaderInvalid},
        {with([](Header& h) { h.fileSize = 0; }), kHeaderInvalid},
        {with([](Header& h) { h.fileSize = kInvalidSize; }), kHeaderInvalid},
        {with([&](Header& h) { h.fileSize = fileSize + 1; }), kHeaderInvalid},
        {with([&](Header& h) { h.dataOffset = fileSize + 1; }), kHeaderInvalid},
        {with([](Header&) {}), kHeaderOK},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "case " << i);
        std::vector<uint8_t> bytes = written.bytes;
        WriteHeader(cases[i].first, bytes.data());
        SerializedBytesInMemory memory(bytes);
        ScopedSerializedFile file;
        EXPECT_EQ(cases[i].second, OpenInMemory(file, memory));
    }

    // Fewer than 20 bytes.
    SerializedBytesInMemory tiny(std::vector<uint8_t>(written.bytes.begin(), written.bytes.begin() + 19));
    ScopedSerializedFile file;
    EXPECT_EQ(kHeaderInvalid, OpenInMemory(file, tiny));
}

// Version 8 puts the metadata behind the objects, so its start follows from the two sizes in the
// header: a file of 1000 bytes with 300 bytes of metadata has it at 700. This file is big-endian,
// hence the 1 expected in the endianness byte.
TEST_F(SerializedFileTest, OldFilesKeepTheirMetadataAtTheEnd)
{
    const SampleFile written = WriteSampleFile(Settings(8, true));
    Header header;
    ParseHeader(written.bytes.data(), header);
    ASSERT_EQ(written.bytes.size(), header.fileSize);
    // The last (metadata size) bytes, starting with the endianness byte.
    EXPECT_EQ(1, written.bytes[header.fileSize - header.metadataSize]);
    SerializedBytesInMemory memory(written.bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    EXPECT_TRUE(file->IsSwapped());

    // An object that would reach into the metadata is outside the object area.
    std::vector<uint8_t> bytes = written.bytes;
    // In this version a record starts with a 4-byte path identifier and a 4-byte start, which puts
    // the size at offset 8.
    const uint64_t sizeField = written.layout.objectRecordAt[0] + 8;
    // The object data begins behind the header, so a size equal to the metadata's position has to
    // end beyond that position: from byte 20 with metadata at 300, it would end at 320. The value
    // is swapped because the file is big-endian.
    const uint32_t tooLong = __builtin_bswap32(uint32_t(written.layout.metadataStart));
    memcpy(bytes.data() + sizeField, &tooLong, 4);
    SerializedBytesInMemory corrupt(bytes);
    ScopedSerializedFile broken;
    EXPECT_EQ(kHeaderInvalid, OpenInMemory(broken, corrupt));
}

TEST_F(SerializedFileTest, LongPathIdentifiersArePaddedToFour)
{
    // A version string of 6 characters puts the object record at a metadata
    // offset of 3 modulo 4: one padding byte comes before its path identifier.
    ScopedSample sample;
    SerializedFileWriterSettings settings = Settings(17, false, false);
    // The part after the newline is what gets this string past the engine version check, which
    // applies because the file has no trees. Its length is what moves the object record, so a
    // replacement needs both properties.
    settings.engineVersion = "abcd\n2";
    SerializedFileWriter writer(settings);
    const uint32_t type = writer.AddType(TypeOfClass(kSampleClassID), nullptr);
    sample->Fill(3, false);
    // The identifier needs more than 32 bits, so a read that starts at the padding byte or takes
    // only half of it gives another number.
    writer.AddObject(int64_t(0x0123456789AB), type, SampleBytes(*sample));
    std::vector<uint8_t> bytes;
    SerializedFileWriteLayout layout;
    ASSERT_TRUE(writer.Write(bytes, &layout));
    // Guards the premise: the record would follow the 4-byte count at 3 modulo 4. If the metadata
    // before it changes length, the test stops here instead of passing without any padding. With
    // one padding byte the record is at the count's position plus 5.
    ASSERT_EQ(3u, (layout.objectCountAt + 4 - layout.metadataStart) % 4);
    EXPECT_EQ(layout.objectCountAt + 5, layout.objectRecordAt[0]);

    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    EXPECT_TRUE(file->HasObject(0x0123456789AB));
    ScopedSample read;
    file->ReadObject(0x0123456789AB, 1, true, nullptr, nullptr, *read);
    sample->ExpectSameStoredFields(*read);
}

TEST_F(SerializedFileTest, EngineVersionCheckOfFilesWithoutTrees)
{
    struct Case
    {
        const char* version;
        bool typeTrees;
        uint32_t openFlags;
        bool opens;
    };
    // A file without trees opens if its version equals 5.5.1p1 or if the text after a newline is
    // exactly 2, whatever stands before it. So a 3 or 22 after the newline fails even behind the
    // right version. Type trees or the builtin resources flag lift the check.
    const Case cases[] = {
        {"5.5.1p1", false, 0, true},
        {"5.6.0f1", false, 0, false},
        {"", false, 0, false},
        {"anything at all\n2", false, 0, true},
        {"\n2", false, 0, true},
        {"5.5.1p1\n3", false, 0, false},
        {"5.5.1p1\n22", false, 0, false},
        {"5.6.0f1", true, 0, true},
        {"5.6.0f1", false, SerializedFile::kOpenFlagBuiltinResources, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        m_Log.Clear();
        SerializedFileWriterSettings settings = Settings(17, false, c.typeTrees);
        settings.engineVersion = c.version;
        const SampleFile written = WriteSampleFile(settings);
        SerializedBytesInMemory memory(written.bytes);
        ScopedSerializedFile file;
        EXPECT_EQ(c.opens ? kHeaderOK : kHeaderInvalid, OpenInMemory(file, memory, c.openFlags));
        // The message repeats the stored string unchanged, including a newline, and names the file
        // "none" because it was opened from memory.
        const std::string message = std::string("Invalid serialized file version. File: \"none\". Expected version: "
                                                "5.5.1p1. Actual version: ") +
                                    c.version + ".";
        EXPECT_EQ(c.opens ? 0 : 1, m_Log.Count(message));
    }

    // Without objects there is nothing to check.
    SerializedFileWriterSettings settings = Settings(17, false, false);
    // This version would be refused with an object in the file. The writer gets no type and no
    // object here, so the same kind of file opens.
    settings.engineVersion = "1.0";
    SerializedFileWriter writer(settings);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    EXPECT_EQ(kHeaderOK, OpenInMemory(file, memory));
}

TEST_F(SerializedFileTest, BuiltinResourcesFlagHidesObjects)
{
    SerializedFileWriterSettings settings = Settings(17, false, false);
    // No accepted version, and the file has no trees, so it opens only because the flag lifts the
    // version check.
    settings.engineVersion = "9.9";
    const SampleFile written = WriteSampleFile(settings);
    SerializedBytesInMemory memory(written.bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory, SerializedFile::kOpenFlagBuiltinResources));
    // Open adds kOpenFlagAlwaysSet to what the caller passed, so the stored flags are not equal to
    // the argument.
    EXPECT_EQ(SerializedFile::kOpenFlagBuiltinResources | SerializedFile::kOpenFlagAlwaysSet, file->GetOpenFlags());
    ScopedSample read;
    // Starts with a bit outside 0x3F to tell replacing from merging: the read has to give 0x3F,
    // while adding the bits to the old ones would give 0x7F.
    read->SetHideFlags(0x40);
    file->ReadObject(3, 1, true, nullptr, nullptr, *read);
    EXPECT_EQ(0x3Fu, read->GetHideFlags());
    // The hide flags are 7 bits from bit 13 of the packed word. The mask covers all seven, so this
    // also checks that the old 0x40, now bit 19, has gone.
    EXPECT_EQ(0x3Fu << 13, read->GetPackedBits() & (0x7Fu << 13));
}

TEST_F(SerializedFileTest, ForeignBuildTargetIsRefused)
{
    SerializedFileWriterSettings settings = Settings(17);
    settings.buildTarget = 13;
    const SampleFile written = WriteSampleFile(settings);
    SerializedBytesInMemory memory(written.bytes);
    ScopedSerializedFile file;
    EXPECT_EQ(kHeaderInvalid, OpenInMemory(file, memory));
    // The target stays readable after the refusal, so a caller can still tell which platform the
    // file was built for.
    EXPECT_EQ(13, file->GetBuildTarget());
    EXPECT_EQ(1, m_Log.Count("The file can not be loaded because it was created for another build target that is not "
                             "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                             "target platform that it is used by.\nFile's Build target is: 13\n"));
}

TEST_F(SerializedFileTest, ObjectOutsideTheFileIsRefused)
{
    const SampleFile written = WriteSampleFile(Settings(17));
    struct Case
    {
        uint64_t field; // offset inside the object record
        uint32_t value;
    };
    // Starts are counted from the data offset, so this is the first start that lies outside the
    // file and the largest size that could still fit.
    const uint32_t dataSize = uint32_t(written.bytes.size() - written.layout.dataOffset);
    // In version 17 the start is at 8, behind the 8-byte path identifier, and the size at 12. The
    // first two cases just pass the end. The last two catch a sum in 32 bits: a start of
    // 0xFFFFFFF0 plus a size of 0x50 wraps to 0x40, which would look like a valid end.
    for (const Case& c : {Case{8, dataSize}, Case{12, dataSize + 1}, Case{8, 0xFFFFFFF0u}, Case{12, 0xFFFFFFFFu}})
    {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " value " << c.value);
        std::vector<uint8_t> bytes = written.bytes;
        memcpy(bytes.data() + written.layout.objectRecordAt[2] + c.field, &c.value, 4);
        SerializedBytesInMemory memory(bytes);
        ScopedSerializedFile file;
        EXPECT_EQ(kHeaderInvalid, OpenInMemory(file, memory));
    }
}

TEST_F(SerializedFileTest, UnsortedObjectTableIsSortedOnLoad)
{
    const SampleFile written = WriteSampleFile(Settings(17));
    std::vector<uint8_t> bytes = written.bytes;
    // Exchange the path identifiers of the first two records (3 and 7), so the
    // table lists 7 before 3 while each record keeps its own bytes.
    int64_t first, second;
    memcpy(&first, bytes.data() + written.layout.objectRecordAt[0], 8);
    memcpy(&second, bytes.data() + written.layout.objectRecordAt[1], 8);
    memcpy(bytes.data() + written.layout.objectRecordAt[0], &second, 8);
    memcpy(bytes.data() + written.layout.objectRecordAt[1], &first, 8);
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    // A wrong order is repaired with one message and does not stop the file from opening.
    EXPECT_EQ(1, m_Log.Count("is not sorted by path identifier"));
    ASSERT_EQ(3u, file->GetObjects().size());
    EXPECT_EQ(3, file->GetObjects()[0].pathID);
    EXPECT_EQ(7, file->GetObjects()[1].pathID);
    // Path 3 now names the bytes of seed 0, path 7 those of seed 1.
    for (const auto& [pathID, seed] : {std::pair<int64_t, int>{3, 0}, {7, 1}})
    {
        ScopedSample expected;
        expected->Fill(seed, false);
        ScopedSample read;
        file->ReadObject(pathID, 1, true, nullptr, nullptr, *read);
        expected->ExpectSameStoredFields(*read);
    }
}

TEST_F(SerializedFileTest, StreamReadShorterThanStoredBytesIsReported)
{
    ScopedSample sample;
    sample->Fill(2, false);
    std::vector<uint8_t> bytes = SampleBytes(*sample);
    // The length that the class really reads, kept before the padding is added. The file then
    // records 4 bytes more than that, and both numbers have to appear in the message.
    const size_t read = bytes.size();
    bytes.resize(read + 4, 0);
    SerializedFileWriter writer(Settings(17, false, false));
    writer.AddObject(1, writer.AddType(TypeOfClass(kSampleClassID), nullptr), bytes);
    std::vector<uint8_t> fileBytes;
    ASSERT_TRUE(writer.Write(fileBytes));
    SerializedBytesInMemory memory(fileBytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    ScopedSample target;
    file->ReadObject(1, 1, true, nullptr, nullptr, *target);
    // The surplus is reported, but the object keeps the values that were read before it.
    sample->ExpectSameStoredFields(*target);
    EXPECT_EQ(1, m_Log.Count("Mismatched serialization in the builtin class 'SampleObject'. (Read " + std::to_string(read) +
                             " bytes but expected " + std::to_string(read + 4) + " bytes)"));
}

// A script behaviour's stand-in transfer: one int.
void ReadOneInt(Object&, StreamReadTransfer& transfer)
{
    // Takes 4 bytes and drops the value. The stored object has 8, so the read always ends 4 bytes
    // short and raises the message under test.
    int32_t value = 0;
    transfer.Transfer(value, "m_Value");
}

TEST_F(SerializedFileTest, ScriptBehaviourLayoutMismatchNamesUnknownScript)
{
    const ClassRecord* record = FindClassByClassID(ClassID::kMonoBehaviour);
    ASSERT_NE(nullptr, record);
    ObjectTransferFunctions functions;
    functions.streamRead = &ReadOneInt;
    RegisterObjectTransferFunctions(ClassID::kMonoBehaviour, functions);

    SerializedFileWriter writer(Settings(17, false, false));
    writer.AddObject(5, writer.AddType(TypeOfClass(ClassID::kMonoBehaviour), nullptr), std::vector<uint8_t>(8, 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    // Made by hand, since ScopedSample knows only the sample class. The test owns the object and
    // has to destroy it.
    Object* behaviour = CreateObjectFromClassRecord(record, 0, MemLabel::BaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, behaviour);
    file->ReadObject(5, 1, true, nullptr, nullptr, *behaviour);
    EXPECT_EQ(1, m_Log.Count("A script behaviour (script unknown or not yet loaded) has a different serialization layout "
                             "when loading. (Read 4 bytes but expected 8 bytes)\nDid you #ifdef KORVA_EDITOR a section "
                             "of your serialized properties in any of your scripts?"));
    DestroySingleObject(behaviour);
    UnregisterObjectTransferFunctions(ClassID::kMonoBehaviour);
}

// A type record with a tree, for the fix-up and old-version cases.
TypeTree TreeWithOneInt(const char* fieldName)
{
    // A new tree already has its root as node 0, which is only named here. Root and child are both
    // 4 bytes long, matching the 4 zero bytes that the tests store for each object of such a type.
    TypeTree tree;
    tree.SetNodeType(0, "Thing");
    tree.SetNodeName(0, "Base");
    const TypeTreeIterator child = tree.AddChildNode(tree.Root());
    tree.SetNodeType(child.GetIndex(), "int");
    tree.SetNodeName(child.GetIndex(), fieldName);
    tree.GetNode(child.GetIndex()).m_ByteSize = 4;
    tree.GetNode(0).m_ByteSize = 4;
    return tree;
}

// The old record stays in the table, and the objects move to a record of the new class. Class 240
// is the counter-case: it is current already, so its record count stays at 1.
TEST_F(SerializedFileTest, RenamedOldClassesMoveToTheirNewTypes)
{
    struct Case
    {
        int32_t stored;
        int32_t fixed;
        bool hashed;
    };
    const Case cases[] = {{241, 240, true}, {241, 240, false}, {243, 273, true}, {245, 272, true}, {1012, 1011, false}, {240, 240, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << (c.hashed ? " with hash" : ""));
        const TypeTree tree = TreeWithOneInt("m_Value");
        SerializedFileWriter writer(Settings(17));
        SerializedFileWriterType type = TypeOfClass(c.stored);
        // Only a record with a hash passes its tree and that hash on to the new record. One
        // nonzero word is enough to count as having one; without it the new record has no tree and
        // an empty hash.
        if (c.hashed)
            type.oldTypeHash.u64[1] = 0xABCDu;
        const uint32_t index = writer.AddType(type, &tree);
        writer.AddObject(1, index, std::vector<uint8_t>(4, 0));
        writer.AddObject(2, index, std::vector<uint8_t>(4, 0));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        SerializedBytesInMemory memory(bytes);
        ScopedSerializedFile file;
        ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));

        const std::vector<ObjectInfo, stl_allocator<ObjectInfo, MemLabel::Serialization>>& objects = file->GetObjects();
        const SerializedType& moved = file->GetTypes()[objects[0].typeIndex];
        EXPECT_EQ(c.fixed, moved.classID);
        // Both objects of the old class share one new record.
        EXPECT_EQ(objects[0].typeIndex, objects[1].typeIndex);
        // One record if the class was current already, otherwise the stored one plus the one made
        // for the new class, even though two objects moved.
        EXPECT_EQ(c.stored == c.fixed ? 1u : 2u, file->GetTypes().size());
        if (c.stored == c.fixed)
            continue;
        EXPECT_EQ(c.hashed, moved.typeTree != nullptr);
        EXPECT_EQ(c.hashed ? type.oldTypeHash : Hash128(), moved.oldTypeHash);
        if (moved.typeTree != nullptr)
        {
            EXPECT_TRUE(TypeTree::EqualNodes(tree.Root(), moved.typeTree->Root()));
        }
    }
}

TEST_F(SerializedFileTest, RecordsMadeFromABaseShareItsTree)
{
    const TypeTree tree = TreeWithOneInt("m_Value");
    SerializedFileWriter writer(Settings(17));
    SerializedFileWriterType type = TypeOfClass(241);
    // Without a nonzero hash the record for 240 would get no tree, and there would be nothing to
    // share.
    type.oldTypeHash.u64[0] = 1;
    writer.AddObject(1, writer.AddType(type, &tree), std::vector<uint8_t>(4, 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    ASSERT_EQ(2u, file->GetTypes().size()); // 241 and the 240 made from it

    // One record per new class and base, however many objects ask; none of
    // them copies the base's tree.
    const uint32_t six = file->FindOrCreateType(6, false, -1, 0);
    const uint32_t seven = file->FindOrCreateType(7, false, -1, 0);
    EXPECT_EQ(six, file->FindOrCreateType(6, false, -1, 0));
    EXPECT_NE(six, seven);
    // The second and third arguments are part of the key as well: asking for class 6 with true, or
    // with index 3, must not return the record made for false and -1.
    EXPECT_NE(six, file->FindOrCreateType(6, true, -1, 0));
    EXPECT_NE(six, file->FindOrCreateType(6, false, 3, 0));
    // Compares the pointers and not the nodes: an equal copy of the tree would pass a node
    // comparison but fail here.
    EXPECT_EQ(file->GetTypes()[0].typeTree, file->GetTypes()[six].typeTree);
    EXPECT_EQ(file->GetTypes()[0].typeTree, file->GetTypes()[seven].typeTree);
    // Without a base any record of the class matches; a record of the base's own
    // class is found from that base too.
    EXPECT_EQ(six, file->FindOrCreateType(6, false, -1, -1));
    EXPECT_EQ(0u, file->FindOrCreateType(241, false, -1, 0));
    // With no base there is nothing to take a tree from. The record is still marked comparable and
    // starts out as not yet compared.
    const uint32_t plain = file->FindOrCreateType(9, false, -1, -1);
    EXPECT_EQ(nullptr, file->GetTypes()[plain].typeTree);
    EXPECT_TRUE(file->GetTypes()[plain].comparable);
    EXPECT_EQ(-1, file->GetTypes()[plain].differs);
}

TEST_F(SerializedFileTest, BuiltinScriptBehavioursBecomeTheirOwnClass)
{
    struct Case
    {
        GUID guid;
        const char* path;
        int64_t localID;
        int32_t fileIndex;
        int32_t expected;
    };
    const GUID builtin{{0, 0, 14, 0}};
    const GUID other{{1, 0, 14, 0}};
    // The class becomes 218 when the script has local identifier 12000 in the first external
    // reference, and that reference is known by its GUID or by its path. The first two rows show
    // the two ways; the others break one condition each and stay 114. File index 1 means the first
    // reference, so 0 and 2 do not name one here.
    const Case cases[] = {
        {builtin, "x", 12000, 1, 218}, {other, "library/korva default resources", 12000, 1, 218},
        {other, "x", 12000, 1, 114},   {builtin, "x", 11999, 1, 114},
        {builtin, "x", 12000, 0, 114}, {builtin, "x", 12000, 2, 114}, // no second reference
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.localID << " " << c.fileIndex);
        SerializedFileWriter writer(Settings(17, false, false));
        SerializedFileWriterType type = TypeOfClass(ClassID::kMonoBehaviour);
        // Points at the script type added below. Through it the loader gets from the type record
        // to the script's file index and local identifier, and from there to the external
        // reference.
        type.scriptTypeIndex = 0;
        writer.AddObject(1, writer.AddType(type, nullptr), std::vector<uint8_t>(4, 0));
        writer.AddScriptType(LocalSerializedObjectIdentifier{c.fileIndex, c.localID});
        FileIdentifier reference;
        reference.guid = c.guid;
        reference.pathName = c.path;
        writer.AddExternalReference(reference);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        SerializedBytesInMemory memory(bytes);
        ScopedSerializedFile file;
        ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
        const SerializedType& type0 = file->GetTypes()[file->GetObjects()[0].typeIndex];
        EXPECT_EQ(c.expected, type0.classID);
        if (c.expected == 218)
        {
            // A behaviour that has become a class of its own no longer refers to a script, so the
            // index has to be cleared along with the change of class.
            EXPECT_EQ(-1, type0.scriptTypeIndex);
        }
    }
}

TEST_F(SerializedFileTest, OldFilesTakeClassesAndScriptsFromTheirObjects)
{
    // Version 14: the type record of a script type is listed under a negative
    // identifier and read as class -1 until its first object names the class.
    const TypeTree tree = TreeWithOneInt("m_Value");
    SerializedFileWriter writer(Settings(14));
    SerializedFileWriterType script = TypeOfClass(ClassID::kMonoBehaviour);
    // The negative number is what the file lists for the record, in place of the class identifier.
    // The second member tells the writer to use it.
    script.listedID = -3;
    script.hasListedID = true;
    const uint32_t scriptType = writer.AddType(script, &tree);
    // The first object settles the record: it gets the class of the object and script type 0. The
    // next object asks for script type 1, so it cannot use the same record.
    writer.AddObject(1, scriptType, std::vector<uint8_t>(4, 0), 0);
    // The same record used with another script type index gets its own record.
    writer.AddObject(2, scriptType, std::vector<uint8_t>(4, 0), 1);
    writer.AddObject(3, scriptType, std::vector<uint8_t>(4, 0), 1);
    writer.AddScriptType(LocalSerializedObjectIdentifier{0, 50});
    writer.AddScriptType(LocalSerializedObjectIdentifier{0, 60});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));

    const SerializedType& first = file->GetTypes()[0];
    EXPECT_EQ(ClassID::kMonoBehaviour, first.classID);
    EXPECT_FALSE(first.comparable);
    EXPECT_EQ(0, first.scriptTypeIndex);
    // Three objects but two records: paths 2 and 3 have the same class and script type and share
    // the one made for path 2.
    ASSERT_EQ(2u, file->GetTypes().size());
    EXPECT_EQ(file->GetObjects()[1].typeIndex, file->GetObjects()[2].typeIndex);
    EXPECT_NE(file->GetObjects()[0].typeIndex, file->GetObjects()[1].typeIndex);
    int32_t classID = 0;
    LocalSerializedObjectIdentifier reference;
    MemoryLabel label;
    // Goes from the object to its new record, from there to script type 1, and so to the second
    // identifier added, {0, 60}.
    ASSERT_TRUE(file->GetProduceData(3, classID, reference, label));
    EXPECT_EQ(ClassID::kMonoBehaviour, classID);
    EXPECT_EQ((LocalSerializedObjectIdentifier{0, 60}), reference);
}

TEST_F(SerializedFileTest, ObjectOfAnotherClassThanItsRecordGetsItsOwnRecord)
{
    // Version 12: objects name their record by identifier and carry their own
    // class; a class that differs from the record's makes a new record.
    const TypeTree tree = TreeWithOneInt("m_Value");
    SerializedFileWriter writer(Settings(12));
    SerializedFileWriterType listed = TypeOfClass(5);
    const uint32_t record = writer.AddType(listed, &tree);
    writer.AddObject(1, record, std::vector<uint8_t>(4, 0));
    std::vector<uint8_t> bytes;
    SerializedFileWriteLayout layout;
    ASSERT_TRUE(writer.Write(bytes, &layout));
    // The object's class field (u16 after path, start, size and type) says 6.
    const uint16_t otherClass = 6;
    // Path, start, size and type take 4 bytes each in this version, so the class is at offset 16.
    // The file and the host are little-endian, so the two bytes are copied without a swap.
    memcpy(bytes.data() + layout.objectRecordAt[0] + 16, &otherClass, 2);
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    ASSERT_EQ(kHeaderOK, OpenInMemory(file, memory));
    // The listed record for class 5 remains, and the object points at a second one for class 6.
    ASSERT_EQ(2u, file->GetTypes().size());
    const SerializedType& made = file->GetTypes()[file->GetObjects()[0].typeIndex];
    EXPECT_EQ(6, made.classID);
    EXPECT_FALSE(made.comparable);
    EXPECT_EQ(nullptr, made.typeTree) << "no hash before version 13, so no tree is copied";
}

TEST_F(SerializedFileTest, StrippedFlagMustAgreeWithinARecord)
{
    const TypeTree tree = TreeWithOneInt("m_Value");
    SerializedFileWriter writer(Settings(15));
    const uint32_t record = writer.AddType(TypeOfClass(kSampleClassID), &tree);
    writer.AddObject(1, record, std::vector<uint8_t>(4, 0), -1, false);
    // In this version the flag comes with the object, while the type record can hold only one
    // value. The two objects share a record and disagree, so the file is refused instead of one of
    // them winning.
    writer.AddObject(2, record, std::vector<uint8_t>(4, 0), -1, true);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedBytesInMemory memory(bytes);
    ScopedSerializedFile file;
    EXPECT_EQ(kHeaderInvalid, OpenInMemory(file, memory));
    EXPECT_EQ(1, m_Log.Count("Invalid serialized file. File: \"none\""));
}

// A version-10 script behaviour tree: an int, an aligned bool, then the
// script reference as two ints (the old 8-byte reference).
TypeTree OldScriptTree(const char* referenceName, bool variableFirst)
{
    TypeTree tree;
    tree.SetNodeType(0, "MonoBehaviour");
    tree.SetNodeName(0, "Base");
    // Appends a node as the last child of the parent and returns its index, which the reference
    // needs to get its own two children.
    const auto add = [&](uint32_t parent, const char* type, const char* name, int32_t size, uint32_t flags)
    {
        const TypeTreeIterator node = tree.AddChildNode(TypeTreeIterator(&tree, parent));
        tree.SetNodeType(node.GetIndex(), type);
        tree.SetNodeName(node.GetIndex(), name);
        tree.GetNode(node.GetIndex()).m_ByteSize = size;
        tree.GetNode(node.GetIndex()).m_MetaFlag = flags;
        return node.GetIndex();
    };
    // A size of -1 marks a field of variable length. Nothing behind it has a fixed offset then, so
    // the script reference cannot be located from the tree.
    add(0, "int", "m_Count", variableFirst ? -1 : 4, 0);
    // The bool is byte 4, and the alignment after it skips to byte 8. The reference therefore has
    // its file identifier at 8 and its path identifier at 12.
    add(0, "bool", "m_Enabled", 1, kMetaFlagAlignAfter);
    const uint32_t reference = add(0, "PPtr<MonoScript>", referenceName, 8, 0);
    add(reference, "int", "m_FileID", 4, 0);
    add(reference, "int", "m_PathID", 4, 0);
    tree.GetNode(0).m_ByteSize = -1;
    return tree;
}

// Version 10 keeps no list of scripts, so opening has to build one from the stored trees and the
// objects' bytes. That needs a field named m_Script at a fixed offset; the last two cases take
// away one of these each, and the file is refused.
TEST_F(SerializedFileTest, VersionTenScriptsAreFoundInTheirObjects)
{
    struct Case
    {
        const char* referenceName;
        bool variableFirst;
        bool bigEndian;
        bool opens;
    };
    // Lays out an object to fit OldScriptTree: count at 0, bool at 4, padding to 8, then the two
    // identifiers. The bytes are in host order for both settings; the big-endian case expects the
    // same numbers back, so the writer has to bring them into file order.
    const auto object = [](int32_t fileID, int32_t pathID)
    {
        std::vector<uint8_t> bytes(16, 0);
        memcpy(bytes.data() + 8, &fileID, 4);
        memcpy(bytes.data() + 12, &pathID, 4);
        return bytes;
    };
    for (const Case& c : {Case{"m_Script", false, false, true}, Case{"m_Script", false, true, true}, Case{"m_Other", false, false, false},
                          Case{"m_Script", true, false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.referenceName << (c.variableFirst ? " after a variable field" : "")
                                        << (c.bigEndian ? " big-endian" : ""));
        m_Log.Clear();
        const TypeTree tree = OldScriptTree(c.referenceName, c.variableFirst);
        SerializedFileWriter writer(Settings(10, c.bigEndian));
        SerializedFileWriterType type = TypeOfClass(ClassID::kMonoBehaviour);
        type.listedID = -2;
        type.hasListedID = true;
        const uint32_t record = writer.AddType(type, &tree);
        writer.AddObject(1, record, object(1, 77));
        writer.AddObject(2, record, object(1, 77));
        // A script not seen before. The first two objects name the same one, so three objects give
        // two script types, listed in the order of first use.
        writer.AddObject(3, record, object(2, 5));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        SerializedBytesInMemory memory(bytes);
        ScopedSerializedFile file;
        EXPECT_EQ(c.opens ? kHeaderOK : kHeaderInvalid, OpenInMemory(file, memory));
        EXPECT_EQ(c.opens ? 0 : 1, m_Log.Count("Script extraction failure"));
        if (!c.opens)
            continue;
        ASSERT_EQ(2u, file->GetScriptTypes().size());
        EXPECT_EQ((LocalSerializedObjectIdentifier{1, 77}), file->GetScriptTypes()[0]);
        EXPECT_EQ((LocalSerializedObjectIdentifier{2, 5}), file->GetScriptTypes()[1]);
        int32_t classID = 0;
        LocalSerializedObjectIdentifier reference;
        MemoryLabel label;
        // The third object has to be tied to the second script type, which shows that the found
        // index is stored for each object and not once for the listed record.
        ASSERT_TRUE(file->GetProduceData(3, classID, reference, label));
        EXPECT_EQ(ClassID::kMonoBehaviour, classID);
        EXPECT_EQ((LocalSerializedObjectIdentifier{2, 5}), reference);
    }
}

TEST_F(SerializedFileTest, LastReleaseDestroysTheFile)
{
    // Held by a plain pointer and not by ScopedSerializedFile, so the single Release at the end is
    // visible as the last one. It comes while memory still exists, because the adopted source
    // points into it.
    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    const SampleFile written = WriteSampleFile(Settings(17));
    SerializedBytesInMemory memory(written.bytes);
    ASSERT_EQ(kHeaderOK, file->Open(memory.NewSource(), nullptr, 0));
    // Under the address sanitizer a second release or a leak would show.
    file->Release();
}
} // namespace
