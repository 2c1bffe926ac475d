// The running platform's blob part, chosen by the device type and checked
// before it is decompressed; binary sub-program records parsed with bounds.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Archive/Compression.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "Runtime/Shaders/Serialized/Tests/SerializedShaderTestSupport.h"
#include "tools/ArchiveTool/ToolCompressors.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class ShaderBlobTest : public SerializedShaderTest
{
protected:
    void SetUp() override { m_Device = InitializeNullGfxDevice(); }
    void TearDown() override { DestroyGfxDevice(); }

    // Set anew for each test, because TearDown destroys the device; the fixture never deletes it
    // through this pointer.
    NullGfxDevice* m_Device = nullptr;
};

// One part per platform, each a blob whose first word says which platform made it.
ShaderBlobFields MakeBlob(const std::vector<uint32_t>& platforms)
{
    ShaderBlobFields blob;
    ICompressor* compressor = CreateToolCompressor(kCompressionLz4HC, MemLabel::TempAlloc);
    for (const uint32_t platform : platforms)
    {
        // The part is 64 bytes of the platform number with the whole number copied over the first
        // four. Platform 14 gives the word 14 followed by 60 bytes of 0x0E, so the first word of
        // the output shows which part was chosen.
        std::vector<uint8_t> part(64, uint8_t(platform));
        std::memcpy(part.data(), &platform, 4);
        EXPECT_TRUE(AppendProgramBlobPart(*compressor, platform, part, blob));
    }
    DestroyCompressor(compressor, MemLabel::TempAlloc);
    return blob;
}

uint32_t FirstWord(const dynamic_array<uint8_t>& blob)
{
    // Fewer than four bytes read as 0, which no case uses as a platform, so 0 can stand for an
    // empty result.
    uint32_t word = 0;
    if (blob.size() >= 4)
        std::memcpy(&word, blob.data(), 4);
    return word;
}
} // namespace

TEST_F(ShaderBlobTest, TheDevicePicksItsPartAndDamagedPartsAreRefused)
{
    const char* missing14 = "Desired shader compiler platform 14 is not available in shader blob";
    const char* damaged = "Shader 'Test/Blob': program blob part ";
    struct Case
    {
        const char* what;
        // The renderer number given to the null device. The cases pair 16 with platform 14 and 11
        // with platform 9.
        int32_t device;
        std::vector<uint32_t> platforms;
        // Changes the finished blob in place, so the compressed data starts out valid and only the
        // named field is wrong. The lambdas capture nothing, which lets them convert to a plain
        // function pointer.
        void (*damage)(ShaderBlobFields&);
        uint32_t expectedPlatform; // 0: nothing decompressed
        // Null means that the case must stay silent, not that its log is ignored.
        const char* message;
    };
    // The duplicate case spoils entry 2, so getting 9 proves that entry 1 was used. With three
    // lengths for five platforms, 14 sits at index 4, past the shortened list, and is dropped
    // silently. An offset equal to the blob size is silent too, while a length one byte too long
    // is reported. Offset 1 plus length 0xFFFFFFFF is 0 in 32 bits, so a bounds check on a 32-bit
    // sum would let it through. A missing platform falls back to the first part, here 5, and logs
    // it.
    const Case cases[] = {
        {"Metal among four", 16, {5, 9, 14, 15}, nullptr, 14, nullptr},
        {"first of a duplicate", 11, {5, 9, 9}, [](ShaderBlobFields& b) { b.decompressedLengths[2] = 1; }, 9, nullptr},
        {"Metal missing", 16, {5, 9}, nullptr, 5, missing14},
        {"null device", 4, {9, 5}, nullptr, 9, nullptr},
        {"three lengths for five", 16, {5, 9, 11, 15, 14}, [](ShaderBlobFields& b) { b.decompressedLengths.resize(3); }, 0, nullptr},
        {"compressed length 0", 16, {14}, [](ShaderBlobFields& b) { b.compressedLengths[0] = 0; }, 0, nullptr},
        {"offset past the blob", 16, {14}, [](ShaderBlobFields& b) { b.offsets[0] = uint32_t(b.compressedBlob.size()); }, 0, nullptr},
        {"part past the end", 16, {14}, [](ShaderBlobFields& b) { b.compressedLengths[0] += 1; }, 0, damaged},
        {"huge offset and length",
         16,
         {14},
         [](ShaderBlobFields& b) { b.offsets[0] = 1, b.compressedLengths[0] = 0xFFFFFFFFu; },
         0,
         damaged},
        {"cut LZ4 data", 16, {14}, [](ShaderBlobFields& b) { b.compressedLengths[0] -= 3; }, 0, damaged},
        {"fewer bytes than declared", 16, {14}, [](ShaderBlobFields& b) { b.decompressedLengths[0] += 8; }, 0, damaged},
        {"more than the data can hold", 16, {14}, [](ShaderBlobFields& b) { b.decompressedLengths[0] = 0xFFFFFFF0u; }, 0, damaged},
        {"unequal lists", 16, {5, 14}, [](ShaderBlobFields& b) { b.offsets.resize(1); }, 0, damaged},
    };
    for (const Case& c : cases)
    {
        // Made inside the loop, so the counts start from zero for each case.
        LogCapture capture;
        // The renderer has to be set before the load, which picks the part by it.
        m_Device->SetRenderer(c.device);
        ShaderBlobFields blob = MakeBlob(c.platforms);
        if (c.damage != nullptr)
            c.damage(blob);
        dynamic_array<uint8_t> program(MemLabel::DynamicArray);
        LoadShaderProgramBlob(blob, "Test/Blob", program);
        EXPECT_EQ(FirstWord(program), c.expectedPlatform) << c.what;
        if (c.expectedPlatform != 0)
        {
            EXPECT_EQ(program.size(), 64u) << c.what;
        }
        // Silent cases look for the text "shader blob", which occurs in the missing-platform
        // message but not in the damage message. The next check covers the damage text separately.
        EXPECT_EQ(capture.Count(c.message != nullptr ? c.message : "shader blob"), c.message != nullptr ? 1 : 0) << c.what;
        EXPECT_EQ(capture.Count("is damaged"), c.message == damaged ? 1 : 0) << c.what;
    }
}

TEST_F(ShaderBlobTest, EmptyPlatformsLeaveTheProgramBlobAlone)
{
    dynamic_array<uint8_t> program(MemLabel::DynamicArray);
    // One byte is put in beforehand, so an output left alone can be told from one that was
    // cleared.
    program.push_back(7);
    LoadShaderProgramBlob(ShaderBlobFields{}, "Test/Blob", program);
    ASSERT_EQ(program.size(), 1u);
    EXPECT_EQ(program[0], 7);
}

namespace
{
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (const uint32_t word : words)
    {
        // Lowest byte first whatever the host order: 0x00000304 becomes 04 03 00 00.
        const uint8_t b[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

std::unique_ptr<SerializedSubProgram> Parse(const std::vector<uint8_t>& bytes)
{
    // A null result means that the record was refused.
    return ReadBinarySubProgram(bytes.data(), bytes.data() + bytes.size());
}

std::vector<uint8_t> Record(const BinarySubProgram& program)
{
    std::vector<uint8_t> bytes;
    WriteBinarySubProgram(program, bytes);
    return bytes;
}
} // namespace

TEST_F(ShaderBlobTest, BinaryRecordsParseIntoSubPrograms)
{
    const std::vector<uint8_t> magicOnly = Words({kBinarySubProgramMagic});
    // A record that ends after its magic word has no type to read, so the type is 0 and the parse
    // gives null.
    EXPECT_EQ(GetBinarySubProgramType(magicOnly.data(), magicOnly.data() + magicOnly.size()), 0u);
    EXPECT_EQ(Parse(magicOnly), nullptr);

    BinarySubProgram loose;
    loose.programType = 4;
    // A new record already has its first buffer entry. Parameters in that entry end up directly on
    // the sub-program and its name is dropped, which is why m_ConstantBuffers stays empty below.
    loose.buffers[0].name = "anything";
    loose.buffers[0].parameters = {{"_A", 0, 1, 4, 0, 0, 1}, {"_B", 0, 1, 2, 0, 3, 2}};
    std::unique_ptr<SerializedSubProgram> parsed = Parse(Record(loose));
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(parsed->m_ConstantBuffers.empty());
    ASSERT_EQ(parsed->m_VectorParams.size(), 2u);
    EXPECT_EQ(parsed->m_VectorParams[1].m_ArraySize, 3);
    EXPECT_EQ(parsed->m_VectorParams[1].m_Dim, 2);
    // The test sets neither the tier nor the blob index, so 3 and 0xFFFFFFFF are what a parsed
    // record gets without them.
    EXPECT_EQ(parsed->m_ShaderHardwareTier, 3);
    EXPECT_EQ(parsed->m_BlobIndex, 0xFFFFFFFFu);

    BinarySubProgram buffers;
    // A is the first entry, the one outside every buffer.
    buffers.buffers = {{"A", 16, {}}, {"B", 64, {{"_M", 0, 4, 4, 1, 0, 0}}}};
    // The number after the name is the kind: 0 texture, 1 constant buffer, 3 UAV. A texture's last
    // word holds the dimension in its low byte and a signed sampler index above it: 0xFFFFFF02
    // gives dimension 2 and sampler -1, 0x00000304 gives dimension 4 and sampler 3. The unknown
    // kind stands in the middle so that the entries after it prove the parse went on.
    buffers.bindings = {{"_T1", 0, 1, 0xFFFFFF02u}, {"_T2", 0, 2, 0x00000304u}, {"odd", 7, 0, 0}, {"B", 1, 3, 0}, {"_U", 3, 1, 6}};
    buffers.keywords = {"RED_1", ""};
    buffers.code = "abcdef";
    buffers.channels = {{3, 12}, {uint32_t(-1), 13}};
    buffers.sourceMap = 0x10;
    parsed = Parse(Record(buffers));
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(parsed->m_ConstantBuffers[0].m_Name, "B");
    EXPECT_EQ(parsed->m_ConstantBuffers[0].m_MatrixParams.size(), 1u);
    ASSERT_EQ(parsed->m_TextureParams.size(), 2u);
    EXPECT_EQ(parsed->m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_EQ(parsed->m_TextureParams[0].m_Dim, 2);
    EXPECT_EQ(parsed->m_TextureParams[1].m_SamplerIndex, 3);
    EXPECT_EQ(parsed->m_TextureParams[1].m_Dim, 4);
    EXPECT_EQ(parsed->m_ConstantBufferBindings.size(), 1u) << "kind 7 is skipped and the parse goes on";
    EXPECT_EQ(parsed->m_UAVParams.at(0).m_OriginalIndex, 6);
    EXPECT_EQ(std::string(parsed->m_Code.begin(), parsed->m_Code.end()), "abcdef");
    EXPECT_TRUE(parsed->m_KeywordSet.IsEnabled(ShaderKeywordMap::Create("RED_1")));
    // Each channel's source sets one bit on top of the stored map. Source -1 uses its low five
    // bits, 31, so the result is 0x8 | 0x80000000 | 0x10 = 0x80000018.
    EXPECT_EQ(parsed->m_Channels.m_SourceMap, (1u << 3) | (1u << 31) | 0x10u);
    EXPECT_EQ(parsed->m_Channels.m_Channels.size(), 2u);

    // Strings: 5 bytes take 4 + 8, none 4; code of 6 moves the cursor 8.
    const std::vector<uint8_t> five = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0, 0, 0, 0};
    const uint8_t* cursor = five.data();
    EngineString text;
    ASSERT_TRUE(ReadBinarySubProgramString(cursor, five.data() + five.size(), text));
    EXPECT_EQ(cursor - five.data(), 12);
    EXPECT_EQ(text, "abcde");
    // Starts at offset 12, where the first read left the cursor, and takes the last word as a
    // length of 0.
    ASSERT_TRUE(ReadBinarySubProgramString(cursor, five.data() + five.size(), text));
    EXPECT_EQ(cursor - five.data(), 16);
    const std::vector<uint8_t> cut = {3, 0, 0, 0, 'a', 'b'};
    cursor = cut.data();
    EXPECT_FALSE(ReadBinarySubProgramString(cursor, cut.data() + cut.size(), text)) << "length 3 with 2 left";
    // The length is 0xFFFFFFFD. Rounded up to a multiple of four in 32 bits it becomes 0, which
    // would seem to fit in the four bytes left.
    const std::vector<uint8_t> wrap = {0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'};
    cursor = wrap.data();
    EXPECT_FALSE(ReadBinarySubProgramString(cursor, wrap.data() + wrap.size(), text)) << "a length rounded up never wraps";
}

TEST_F(ShaderBlobTest, DamagedRecordsGiveNoSubProgram)
{
    // The cuts go in steps of four because the record is made of whole words; the first cut is an
    // empty array.
    const std::vector<uint8_t> whole = Record(BinarySubProgram{});
    // Every cut of a record fails somewhere before its last word.
    for (size_t size = 0; size < whole.size(); size += 4)
        EXPECT_EQ(Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + size)), nullptr) << size;
    // Each record spoils one word. Word 6 is a count, word 7 the code length and word 9 the
    // channel count, so the words before the spoiled one must stay plausible for the parse to
    // reach it.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong magic", Words({1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"code length 0xFFFFFFFD", Words({kBinarySubProgramMagic, 4, 0, 0, 0, 0, 0, 0xFFFFFFFDu, 0, 0})},
        {"count 0x7FFFFFFF with 16 bytes left", Words({kBinarySubProgramMagic, 4, 0, 0, 0, 0, 0x7FFFFFFF, 0, 0, 0, 0})},
        {"channel count past the end", Words({kBinarySubProgramMagic, 4, 0, 0, 0, 0, 0, 0, 0, 0x7FFFFFFF, 0, 0, 0, 0})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.bytes), nullptr) << c.what;
}
