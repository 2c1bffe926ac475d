#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

class IDecompressor;

// The compiled programs of a shader: one compressed part per shader compiler
// platform, of which the running device's part is decompressed into the
// asset's program blob (a count, then an offset and a length per entry, each
// entry one binary sub-program record).

// The platform of a device type (0 to 21); 19 for the types without one.
uint32_t ShaderCompilerPlatformOfDeviceType(int32_t deviceType);

// The part to decompress for the real device (0 with no device or on the
// null device, silently); a platform not listed logs an error and gives 0.
uint32_t FindShaderBlobPlatform(const dynamic_array<uint32_t>& platforms);

enum class ShaderBlobPartResult
{
    kDecompressed,
    // A zero length or an offset outside the blob: nothing done, no message.
    kSkipped,
    // Past the blob's end, or the data does not decode to the declared length.
    kDamaged,
};

// Decompresses one part into the program blob, which is emptied when the part
// is damaged and left as it was when the part is skipped.
ShaderBlobPartResult DecompressShaderBlobPart(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                              dynamic_array<uint8_t>& programBlob, uint32_t decompressedLength, uint32_t compressedLength,
                                              uint32_t offset);

// The blob fields as the read kinds hold them, and the choice and decompression
// of the running platform's part into the program blob. The shader name is
// for the damaged-part message.
struct ShaderBlobFields
{
    dynamic_array<uint32_t> platforms{MemLabel::TempAlloc};
    dynamic_array<uint32_t> offsets{MemLabel::TempAlloc};
    dynamic_array<uint32_t> compressedLengths{MemLabel::TempAlloc};
    dynamic_array<uint32_t> decompressedLengths{MemLabel::TempAlloc};
    dynamic_array<uint8_t> compressedBlob{MemLabel::TempAlloc};

    // The five fields in a Shader's stored order, then the alignment after them.
    template <class TransferFunction> void TransferFields(TransferFunction& transfer)
    {
        transfer.Transfer(platforms, "platforms");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        transfer.Transfer(compressedBlob, "compressedBlob");
        transfer.Align();
    }
};
void LoadShaderProgramBlob(const ShaderBlobFields& fields, const char* shaderName, dynamic_array<uint8_t>& programBlob);

// The entries of a decompressed program blob; false when its table does not
// fit it (count, or an entry outside the blob).
bool GetShaderBlobEntry(const dynamic_array<uint8_t>& programBlob, uint32_t index, const uint8_t*& begin, const uint8_t*& end);
uint32_t GetShaderBlobEntryCount(const dynamic_array<uint8_t>& programBlob);

// The binary sub-program record of one blob entry.
constexpr uint32_t kBinarySubProgramMagic = 201608170u;
// Word 2 when the entry holds at least 8 bytes and starts with the magic; else 0.
uint32_t GetBinarySubProgramType(const uint8_t* begin, const uint8_t* end);
// The record parsed into a new sub-program; null when the magic is wrong or a
// read would pass the end.
std::unique_ptr<SerializedSubProgram> ReadBinarySubProgram(const uint8_t* begin, const uint8_t* end);
// A length word, the bytes and their padding to 4; false (cursor unchanged)
// when they do not fit before the end.
bool ReadBinarySubProgramString(const uint8_t*& cursor, const uint8_t* end, EngineString& out);
