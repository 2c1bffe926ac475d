/*
 * Describes the compiled variants of one pass stage and what each binds: parameters, buffers,
 * channels and keywords. A SerializedSubProgram is filled in two ways, by Transfer from the stored
 * record or by the Add functions while a binary record is parsed. Transfer moves name indices but
 * no text, so after a read the names and the keyword set are usable only once the owning pass has
 * resolved them, and before a write the pass must have assigned the indices. The order of calls in
 * each Transfer is the stored layout, which need not match the order of the members.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Serialized/SerializedRecordTraits.h"

// The parameter records of a compiled variant. Names are held as text in memory
// and stored as indices into the pass's name table (m_NameIndex).
struct VectorParameter
{
    // Not transferred: filled from the pass's name table after a read, or given directly through
    // the Add functions.
    EngineString m_Name;
    // -1 until an index is assigned. It takes part in operator==, so two parameters alike in all
    // but this index compare unequal.
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int8_t m_Dim = 0;

    static const char* GetTypeString() { return "VectorParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_NameIndex);
        KORVA_TRANSFER(m_Index);
        KORVA_TRANSFER(m_ArraySize);
        // Held as 32 bits but stored as one signed byte, so only values from -128 to 127 survive a
        // write and a read.
        SerializedShaderDetail::TransferAsSInt8(transfer, m_Type, "m_Type");
        KORVA_TRANSFER(m_Dim);
        transfer.Align();
    }
    bool operator==(const VectorParameter& o) const = default;
};
// Three 4-byte integers, two single bytes and two bytes of padding make 16.
KORVA_SERIALIZED_RECORD_TRAITS(VectorParameter, 16);

struct MatrixParameter
{
    EngineString m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int8_t m_RowCount = 0;

    static const char* GetTypeString() { return "MatrixParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_NameIndex);
        KORVA_TRANSFER(m_Index);
        KORVA_TRANSFER(m_ArraySize);
        SerializedShaderDetail::TransferAsSInt8(transfer, m_Type, "m_Type");
        KORVA_TRANSFER(m_RowCount);
        transfer.Align();
    }
    bool operator==(const MatrixParameter& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(MatrixParameter, 16);

struct TextureParameter
{
    EngineString m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_SamplerIndex = 0;
    int32_t m_Dim = 0;

    static const char* GetTypeString() { return "TextureParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_NameIndex);
        KORVA_TRANSFER(m_Index);
        KORVA_TRANSFER(m_SamplerIndex);
        // One narrow field here instead of the vector's two, so Align adds three bytes and the
        // record still takes 16.
        SerializedShaderDetail::TransferAsSInt8(transfer, m_Dim, "m_Dim");
        transfer.Align();
    }
    bool operator==(const TextureParameter& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(TextureParameter, 16);

struct UAVParameter
{
    EngineString m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_OriginalIndex = 0;

    static const char* GetTypeString() { return "UAVParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_NameIndex);
        KORVA_TRANSFER(m_Index);
        KORVA_TRANSFER(m_OriginalIndex);
    }
    bool operator==(const UAVParameter& o) const = default;
};
// No narrow field and so no Align: three 4-byte integers make 12.
KORVA_SERIALIZED_RECORD_TRAITS(UAVParameter, 12);

struct BufferBinding
{
    EngineString m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;

    static const char* GetTypeString() { return "BufferBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_NameIndex);
        KORVA_TRANSFER(m_Index);
    }
    bool operator==(const BufferBinding& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(BufferBinding, 8);

struct ConstantBuffer
{
    EngineString m_Name;
    int32_t m_NameIndex = -1;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<VectorParameter> m_VectorParams;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ConstantBuffer"; }
    // Matrices before vectors here; the sub-program stores them the other way.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_NameIndex);
        KORVA_TRANSFER(m_MatrixParams);
        KORVA_TRANSFER(m_VectorParams);
        KORVA_TRANSFER(m_Size);
    }
    bool operator==(const ConstantBuffer& o) const = default;
};
// 16 bytes: the name index, two empty lists and the size.
KORVA_SERIALIZED_RECORD_TRAITS(ConstantBuffer, 16);

struct ShaderBindChannel
{
    int32_t source = -1;
    int32_t target = -1;

    static const char* GetTypeString() { return "ShaderBindChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Two bytes with no padding of their own; the list that holds the channels is aligned
        // once, after its last one.
        SerializedShaderDetail::TransferAsSInt8(transfer, source, "source");
        SerializedShaderDetail::TransferAsSInt8(transfer, target, "target");
    }
    bool operator==(const ShaderBindChannel& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(ShaderBindChannel, 2);

struct ParserBindChannels
{
    std::vector<ShaderBindChannel> m_Channels;
    uint32_t m_SourceMap = 0;

    static const char* GetTypeString() { return "ParserBindChannels"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Channels);
        // Channels take two bytes each: three of them make 6 bytes, and 2 bytes of padding then
        // precede the source map.
        transfer.Align();
        KORVA_TRANSFER(m_SourceMap);
    }
    // Target -1 binds nothing; a bound target takes the new source. Either way
    // bit (source mod 32) of the source map is set, the source taken unsigned.
    void Bind(int32_t source, int32_t target);
    bool operator==(const ParserBindChannels& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(ParserBindChannels, 8);

// One compiled variant of a pass stage.
struct SerializedSubProgram
{
    static constexpr int32_t kVersion = 2;
    // 0 is a usable index, so the largest value marks a variant without one.
    static constexpr uint32_t kNoBlobIndex = 0xFFFFFFFFu;

    SerializedSubProgram();

    int32_t m_ShaderHardwareTier = 3;
    int32_t m_GpuProgramType = 0;
    // Filled from the binary record only; never stored in the record itself.
    dynamic_array<uint8_t> m_Code;
    uint32_t m_BlobIndex = kNoBlobIndex;
    ParserBindChannels m_Channels;
    // The stored form of the keywords; the pass's ResolveNames turns it into m_KeywordSet, which
    // is not transferred.
    dynamic_array<uint16_t> m_KeywordIndices{MemLabel::Shader};
    ShaderKeywordSet m_KeywordSet;
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<UAVParameter> m_UAVParams;
    std::vector<BufferBinding> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;

    static const char* GetTypeString() { return "SerializedSubProgram"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        KORVA_TRANSFER(m_BlobIndex);
        KORVA_TRANSFER(m_Channels);
        // Packed with the two bytes after it: no alignment until the type.
        KORVA_TRANSFER(m_KeywordIndices);
        SerializedShaderDetail::TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
        SerializedShaderDetail::TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
        // With two keywords the count and indices take 8 bytes, the tier and type make it 10, and
        // 2 bytes of padding follow; with three keywords the 12 bytes need none.
        transfer.Align();
        KORVA_TRANSFER(m_VectorParams);
        KORVA_TRANSFER(m_MatrixParams);
        KORVA_TRANSFER(m_TextureParams);
        KORVA_TRANSFER(m_BufferParams);
        KORVA_TRANSFER(m_ConstantBuffers);
        KORVA_TRANSFER(m_ConstantBufferBindings);
        // Stored last although declared before the buffer parameters; moving it would shift the
        // lists after it in the stored record.
        KORVA_TRANSFER(m_UAVParams);
    }

    // The builders of the binary record's reader. Vector and matrix parameters
    // go to the last constant buffer added, or to the record's own lists.
    void AddConstantBuffer(const char* name, int32_t size);
    // A binding does not open a buffer: vector and matrix parameters added after it still go to
    // the last buffer from AddConstantBuffer.
    void AddConstantBufferBinding(const char* name, int32_t index);
    // Call AddConstantBuffer first for a parameter that belongs in a buffer. Once a buffer has
    // been added, the record's own lists can no longer be reached this way, so parameters outside
    // every buffer must come before the first one.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension);
    void AddRandomWriteParam(const char* name, int32_t index, int32_t originalIndex);
    void AddBufferParam(const char* name, int32_t index);
};
// Blob index, channels (count, source map), keyword count, two bytes and their
// padding, seven list counts.
KORVA_SERIALIZED_RECORD_TRAITS(SerializedSubProgram, 48);

struct SerializedProgram
{
    std::vector<SerializedSubProgram> m_SubPrograms;

    static const char* GetTypeString() { return "SerializedProgram"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_SubPrograms); }
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedProgram, 4);
