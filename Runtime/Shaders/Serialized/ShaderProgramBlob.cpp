/*
 * Turns a shader's compressed program blob into compiled variants in memory. LoadShaderProgramBlob
 * picks the part for the running graphics device and decompresses it into programBlob;
 * GetShaderBlobEntry then looks up one entry's byte range in the table at the start of that blob,
 * and ReadBinarySubProgram parses such a range into a SerializedSubProgram. A record is a run of
 * 4-byte words, strings and code, the last two preceded by a length and padded to 4 bytes. Entry
 * pointers refer into programBlob, so it must stay unchanged while they are used.
 */
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"

#include <cstring>

#include "Runtime/Archive/Compression.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Indexed by device type, 0 to 21. Types can share a platform: 2 and 18 both give 4.
constexpr uint32_t kPlatformByDeviceType[] = {19, 1, 4, 19, 19, 19, 19, 19, 5, 19, 19, 9, 10, 11, 12, 13, 14, 15, 4, 16, 17, 18};
constexpr uint32_t kNoPlatform = 19;

uint32_t ReadWord(const uint8_t* at)
{
    uint32_t value;
    // Copied rather than read through a uint32_t pointer because an entry's offset need not be a
    // multiple of 4. The bytes are taken in the machine's own order.
    std::memcpy(&value, at, 4);
    return value;
}

uint64_t Padded4(uint64_t length)
{
    // 5 gives 8 and 8 stays 8. The sum is 64-bit so that a length of 0xFFFFFFFF gives 0x100000000
    // and fails the size checks, where 32 bits would wrap to 0.
    return (length + 3) & ~uint64_t(3);
}
} // namespace

uint32_t ShaderCompilerPlatformOfDeviceType(int32_t deviceType)
{
    if (deviceType < 0 || deviceType >= static_cast<int32_t>(sizeof(kPlatformByDeviceType) / sizeof(kPlatformByDeviceType[0])))
        return kNoPlatform;
    return kPlatformByDeviceType[deviceType];
}

uint32_t FindShaderBlobPlatform(const dynamic_array<uint32_t>& platforms)
{
    const int32_t deviceType = IsGfxDevice() ? GetRealGfxDevice().GetRenderer() : kGfxRendererNull;
    if (deviceType == kGfxRendererNull)
        return 0;
    const uint32_t wanted = ShaderCompilerPlatformOfDeviceType(deviceType);
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        if (platforms[i] == wanted)
            return static_cast<uint32_t>(i);
    }
    // Logged but not fatal: the caller goes on with part 0.
    ErrorString(Format("Desired shader compiler platform %u is not available in shader blob", wanted));
    return 0;
}

ShaderBlobPartResult DecompressShaderBlobPart(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                              dynamic_array<uint8_t>& programBlob, uint32_t decompressedLength, uint32_t compressedLength,
                                              uint32_t offset)
{
    // Nothing to decode, which is not treated as damage: programBlob keeps what it held and the
    // caller logs no error.
    if (compressedLength == 0 || decompressedLength == 0 || offset >= compressedBlob.size())
        return ShaderBlobPartResult::kSkipped;
    // A part must lie inside the blob and claim no more than its bytes can decode to.
    if (uint64_t(offset) + compressedLength > compressedBlob.size() ||
        decompressedLength > MaxDecompressedSize(decompressor.GetCompressionType(), compressedLength))
    {
        programBlob.clear();
        return ShaderBlobPartResult::kDamaged;
    }
    programBlob.resize(decompressedLength);
    size_t sourceSize = compressedLength;
    // Passed by address: afterwards it is the length produced, and a part that comes out at
    // another length than declared counts as damaged.
    size_t destinationSize = decompressedLength;
    const bool decoded = decompressor.Decompress(compressedBlob.data() + offset, &sourceSize, programBlob.data(), &destinationSize);
    if (!decoded || destinationSize != decompressedLength)
    {
        programBlob.clear();
        return ShaderBlobPartResult::kDamaged;
    }
    return ShaderBlobPartResult::kDecompressed;
}

void LoadShaderProgramBlob(const ShaderBlobFields& fields, const char* shaderName, dynamic_array<uint8_t>& programBlob)
{
    if (fields.platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, MemLabel::TempAlloc);
    const uint32_t index = FindShaderBlobPlatform(fields.platforms);
    // A part with no declared length is passed over silently; one that has a length but no offset
    // or compressed length counts as damaged.
    if (decompressor != nullptr && index < fields.decompressedLengths.size())
    {
        ShaderBlobPartResult result = ShaderBlobPartResult::kDamaged;
        if (index < fields.offsets.size() && index < fields.compressedLengths.size())
            result = DecompressShaderBlobPart(*decompressor, fields.compressedBlob, programBlob, fields.decompressedLengths[index],
                                              fields.compressedLengths[index], fields.offsets[index]);
        else
            programBlob.clear();
        if (result == ShaderBlobPartResult::kDamaged)
            ErrorString(Format("Shader '%s': program blob part %u is damaged; its programs are not loaded.", shaderName, index));
    }
    DestroyDecompressor(decompressor, MemLabel::TempAlloc);
}

uint32_t GetShaderBlobEntryCount(const dynamic_array<uint8_t>& programBlob)
{
    return programBlob.size() >= 4 ? ReadWord(programBlob.data()) : 0;
}

bool GetShaderBlobEntry(const dynamic_array<uint8_t>& programBlob, uint32_t index, const uint8_t*& begin, const uint8_t*& end)
{
    const uint64_t size = programBlob.size();
    // The table follows the count with 8 bytes per entry, so entry 2 has its offset at byte 20,
    // its length at byte 24, and needs a blob of at least 28 bytes. The stored count alone does
    // not prove that the table is complete.
    if (index >= GetShaderBlobEntryCount(programBlob) || 12 + uint64_t(index) * 8 > size)
        return false;
    const uint32_t offset = ReadWord(programBlob.data() + 4 + uint64_t(index) * 8);
    const uint32_t length = ReadWord(programBlob.data() + 8 + uint64_t(index) * 8);
    // Offsets count from the start of the blob, not from the end of the table.
    if (uint64_t(offset) + length > size)
        return false;
    begin = programBlob.data() + offset;
    end = begin + length;
    return true;
}

// Peeks at a record's type without parsing the rest. 0 means too short or a different first word,
// though a stored type of 0 looks the same.
uint32_t GetBinarySubProgramType(const uint8_t* begin, const uint8_t* end)
{
    if (end - begin < 8 || ReadWord(begin) != kBinarySubProgramMagic)
        return 0;
    return ReadWord(begin + 4);
}

bool ReadBinarySubProgramString(const uint8_t*& cursor, const uint8_t* end, EngineString& out)
{
    const uint64_t left = static_cast<uint64_t>(end - cursor);
    if (left < 4)
        return false;
    const uint64_t length = ReadWord(cursor);
    // left is at least 4 here, so the subtraction cannot wrap. On failure cursor and out are
    // unchanged.
    if (Padded4(length) > left - 4)
        return false;
    out.assign(reinterpret_cast<const char*>(cursor + 4), static_cast<size_t>(length));
    // A 5-byte string moves the cursor by 12: the length word, the text and 3 bytes of padding.
    cursor += 4 + Padded4(length);
    return true;
}

namespace
{
struct RecordCursor
{
    const uint8_t* at;
    const uint8_t* end;

    bool Word(uint32_t& out)
    {
        if (end - at < 4)
            return false;
        out = ReadWord(at);
        at += 4;
        return true;
    }
    bool Int(int32_t& out)
    {
        uint32_t word;
        if (!Word(word))
            return false;
        out = static_cast<int32_t>(word);
        return true;
    }
    bool String(EngineString& out) { return ReadBinarySubProgramString(at, end, out); }
};

bool ParseRecord(RecordCursor& cursor, SerializedSubProgram& program)
{
    uint32_t word = 0;
    if (!cursor.Word(word) || word != kBinarySubProgramMagic)
        return false;
    if (!cursor.Int(program.m_GpuProgramType))
        return false;
    // Four words are stepped over: they must be present, but their values are not used.
    for (int i = 0; i < 4; ++i)
    {
        if (!cursor.Word(word))
            return false;
    }
    uint32_t keywordCount = 0;
    if (!cursor.Word(keywordCount))
        return false;
    program.m_KeywordSet.Reset();
    EngineString text;
    // Each string takes at least its length word, so the count is bounded by the bytes.
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        if (!cursor.String(text))
            return false;
        // An id outside the set's range is left out, and the rest of the record still loads.
        const int32_t keyword = ShaderKeywordMap::Create(text.c_str());
        if (keyword >= 0 && keyword < ShaderKeywordSet::kMaxKeywords)
            program.m_KeywordSet.Enable(keyword);
    }
    uint32_t codeLength = 0;
    if (!cursor.Word(codeLength) || Padded4(codeLength) > static_cast<uint64_t>(cursor.end - cursor.at))
        return false;
    program.m_Code.assign(cursor.at, cursor.at + codeLength);
    cursor.at += Padded4(codeLength);

    uint32_t sourceMap = 0;
    uint32_t channelCount = 0;
    if (!cursor.Word(sourceMap) || !cursor.Word(channelCount))
        return false;
    for (uint32_t i = 0; i < channelCount; ++i)
    {
        int32_t source = 0;
        int32_t target = 0;
        if (!cursor.Int(source) || !cursor.Int(target))
            return false;
        program.m_Channels.Bind(source, target);
    }
    // Bind has already set bits for the channels, so the stored map is merged in rather than
    // assigned.
    program.m_Channels.m_SourceMap |= sourceMap;

    uint32_t bufferCount = 0;
    if (!cursor.Word(bufferCount))
        return false;
    for (uint32_t j = 0; j < bufferCount; ++j)
    {
        int32_t size = 0;
        uint32_t parameterCount = 0;
        if (!cursor.String(text) || !cursor.Int(size) || !cursor.Word(parameterCount))
            return false;
        // Entry 0 holds the parameters outside every buffer.
        if (j >= 1)
            program.AddConstantBuffer(text.c_str(), size);
        // While no buffer has been added, entry 0's parameters go to the program's own lists;
        // entry 1 then becomes m_ConstantBuffers[0].
        for (uint32_t p = 0; p < parameterCount; ++p)
        {
            int32_t type = 0, rows = 0, columns = 0, isMatrix = 0, arraySize = 0, index = 0;
            if (!cursor.String(text) || !cursor.Int(type) || !cursor.Int(rows) || !cursor.Int(columns) || !cursor.Int(isMatrix) ||
                !cursor.Int(arraySize) || !cursor.Int(index))
                return false;
            // A matrix keeps its row count and a vector its column count; the other number is
            // dropped.
            if (isMatrix != 0)
                program.AddMatrixParam(text.c_str(), index, arraySize, type, rows);
            else
                program.AddVectorParam(text.c_str(), index, arraySize, type, columns);
        }
    }

    uint32_t bindingCount = 0;
    if (!cursor.Word(bindingCount))
        return false;
    for (uint32_t i = 0; i < bindingCount; ++i)
    {
        uint32_t kind = 0;
        int32_t index = 0;
        uint32_t extra = 0;
        if (!cursor.String(text) || !cursor.Word(kind) || !cursor.Int(index) || !cursor.Word(extra))
            return false;
        switch (kind)
        {
        case 0:
        {
            // The low 8 bits are the dimension and the upper 24 the sampler: 0x00000302 gives
            // sampler 3 and dimension 2, 0xFFFFFF02 gives sampler -1 and dimension 2.
            const uint32_t sampler = extra >> 8;
            program.AddTextureParam(text.c_str(), index, sampler == 0xFFFFFFu ? -1 : static_cast<int32_t>(sampler),
                                    static_cast<int32_t>(extra & 0xFFu));
            break;
        }
        case 1:
            program.AddConstantBufferBinding(text.c_str(), index);
            break;
        case 2:
            program.AddBufferParam(text.c_str(), index);
            break;
        case 3:
            program.AddRandomWriteParam(text.c_str(), index, static_cast<int32_t>(extra));
            break;
        // The binding's four fields are already read, so an unknown kind is passed over and the
        // next binding starts at the right place.
        default:
            break;
        }
    }
    return true;
}
} // namespace

std::unique_ptr<SerializedSubProgram> ReadBinarySubProgram(const uint8_t* begin, const uint8_t* end)
{
    auto program = std::make_unique<SerializedSubProgram>();
    RecordCursor cursor{begin, end};
    // Parsing stops at the first field that does not fit, with the program half filled, so it is
    // dropped as a whole. Bytes left after the last binding are not an error.
    if (!ParseRecord(cursor, *program))
        return nullptr;
    return program;
}
