#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"

// Our shader-baking tool: shader descriptions (one statement per line) baked
// into serialized files of Shader objects with their program blobs, and the
// summary of such a file as the engine reads it.

// A reference as a Shader stores it; written by path identifier in file 0.
struct BakedShaderReference
{
    int32_t m_FileID = 0;
    int64_t m_PathID = 0;

    static const char* GetTypeString() { return "PPtr<Shader>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_FileID);
        KORVA_TRANSFER(m_PathID);
    }
};
KORVA_SERIALIZED_RECORD_TRAITS(BakedShaderReference, 12);

// A Shader's stored fields with the blob fields kept: the tool writes and reads
// these bytes around the engine's records.
struct BakedShaderRecord
{
    EngineString m_Name;
    SerializedShader m_ParsedForm;
    ShaderBlobFields blob;
    std::vector<BakedShaderReference> m_Dependencies;
    bool m_ShaderIsBaked = true;
    // Read kinds only: the running platform's decompressed part.
    dynamic_array<uint8_t> programBlob;

    static const char* GetTypeString() { return "Shader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_ParsedForm);
        blob.TransferFields(transfer);
        if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
            LoadShaderProgramBlob(blob, m_ParsedForm.m_Name.c_str(), programBlob);
        KORVA_TRANSFER(m_Dependencies);
        KORVA_TRANSFER(m_ShaderIsBaked);
        transfer.Align();
    }
};

// One compiled sub-program record as the blob holds it.
struct BinarySubProgramParameter
{
    std::string name;
    uint32_t type = 0, rows = 0, columns = 0, isMatrix = 0, arraySize = 0, index = 0;
};
struct BinarySubProgramBuffer
{
    std::string name;
    uint32_t size = 0;
    std::vector<BinarySubProgramParameter> parameters;
};
struct BinarySubProgramBinding
{
    std::string name;
    uint32_t kind = 0, index = 0, extra = 0;
};
struct BinarySubProgram
{
    uint32_t programType = 0;
    std::vector<std::string> keywords;
    std::string code;
    uint32_t sourceMap = 0;
    std::vector<std::pair<uint32_t, uint32_t>> channels;
    // Entry 0 holds the parameters outside every buffer.
    std::vector<BinarySubProgramBuffer> buffers{BinarySubProgramBuffer{}};
    std::vector<BinarySubProgramBinding> bindings;
};
void WriteBinarySubProgram(const BinarySubProgram& program, std::vector<uint8_t>& out);
// A program blob part: the entry table, then the entries at multiples of 4.
void WriteProgramBlobPart(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>& out);
class ICompressor;
// Compresses a part at the highest level and appends it to the blob fields as
// the platform's; false, with the fields untouched, when compression fails.
bool AppendProgramBlobPart(ICompressor& compressor, uint32_t platform, const std::vector<uint8_t>& part, ShaderBlobFields& blob);

struct BakedShader
{
    BakedShaderRecord record;
};

// Bakes a description file. Errors are "<file>:<line>: ..." texts; warnings
// (names found nowhere) are reported and the bake goes on.
bool BakeShaderDescription(const std::string& path, std::vector<BakedShader>& out, std::string& error, std::vector<std::string>& warnings);
// The serialized file of the shaders (path identifiers 1, 2, ...), with type trees.
bool WriteBakedShaderFile(std::vector<BakedShader>& shaders, bool bigEndian, std::vector<uint8_t>& out);
// Reads objects of a serialized file with the engine's transfers: through the
// converting read (stored type trees) when asked and the file stores them,
// else the stream read of the file's byte order; the transfers carry the
// flags. The reader chooses the objects and reads each from its transfer.
class ConvertingReadTransfer;
class StreamReadTransfer;
class StreamReadSwappedTransfer;
class SerializedObjectReader
{
public:
    virtual ~SerializedObjectReader() = default;
    virtual bool Wants(int32_t classID, int64_t pathID) = 0;
    virtual void Read(int32_t classID, int64_t pathID, ConvertingReadTransfer& transfer) = 0;
    virtual void Read(int32_t classID, int64_t pathID, StreamReadTransfer& transfer) = 0;
    virtual void Read(int32_t classID, int64_t pathID, StreamReadSwappedTransfer& transfer) = 0;
};
// False when the bytes are no serialized file this engine reads.
bool ReadSerializedFileObjects(const std::vector<uint8_t>& bytes, bool converting, uint32_t flags, SerializedObjectReader& reader,
                               std::string& error);
// The file's shaders read by the engine's transfers on the current device: the
// stream reads, or with converting the converting read through the stored trees.
bool ReadBakedShaderFile(const std::vector<uint8_t>& bytes, std::vector<BakedShaderRecord>& out, std::string& error,
                         bool converting = false);
// The dump's lines for one shader read on a device of the type.
std::string SummarizeBakedShader(const BakedShaderRecord& shader, int32_t deviceType);

int RunShaderBake(int argc, char** argv);
