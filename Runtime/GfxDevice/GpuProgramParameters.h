#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ShaderPropertySheet;

// The property ids a program reads that are neither built-in nor empty.
using GpuProgramPropertyIDs = dynamic_array<int32_t>;

// What a GPU program reads: value parameters (a main list and one per
// constant buffer), textures, random-write targets, buffers and the six
// per-draw matrices; and the packing of current values into the stream a back
// end applies before drawing. Built once (the add calls, then
// ComputeValuesBufferSize) and read-only afterwards, from any thread.
class GpuProgramParameters
{
public:
    enum ValueFlags : uint8_t
    {
        kValueMatrix = 1,
        // Passed on to the per-draw matrix record.
        kValuePerDraw = 2,
    };
    struct ValueParameter
    {
        int32_t name;
        // Location, or byte offset inside the constant buffer.
        int32_t index;
        // 0 counts as 1.
        int32_t arraySize;
        int32_t type;
        uint8_t rowCount;
        uint8_t columnCount;
        uint8_t flags;
    };
    struct TextureParameter
    {
        int32_t name;
        int32_t index;
        int32_t samplerIndex;
        int32_t dimension;
    };
    struct UAVParameter
    {
        int32_t name;
        int32_t index;
        int32_t secondIndex;
    };
    struct BufferParameter
    {
        int32_t name;
        int32_t index;
        int32_t unused0;
        int32_t unused1;
    };
    // A value list with its group counts after sorting.
    struct ValueList
    {
        dynamic_array<ValueParameter> params{MemLabel::DynamicArray};
        int32_t scalarCount = 0;
        int32_t vectorCount = 0;
        int32_t matrixCount = 0;
    };
    enum ConstantBufferKind : uint8_t
    {
        kConstantBufferOrdinary = 0,
        kConstantBufferInstancing = 1,
        kConstantBufferLeftOut = 2,
    };
    struct ConstantBuffer
    {
        int32_t name = -1;
        ValueList values;
        // Bytes, a multiple of 16.
        int32_t size = 0;
        int32_t bindIndex = -1;
        uint8_t kind = kConstantBufferOrdinary;
    };

    GpuProgramParameters();

    // Per-draw matrix names fill their record and add nothing else.
    void AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t columnCount,
                       int32_t constantBufferIndex, uint8_t flags, GpuProgramPropertyIDs* ids = nullptr);
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension, int32_t constantBufferIndex,
                        GpuProgramPropertyIDs* ids = nullptr);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t constantBufferIndex,
                        GpuProgramPropertyIDs* ids = nullptr);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension, GpuProgramPropertyIDs* ids = nullptr);
    void AddUAVParam(const char* name, int32_t index, int32_t secondIndex, GpuProgramPropertyIDs* ids = nullptr);
    void AddBufferParam(const char* name, int32_t index, GpuProgramPropertyIDs* ids = nullptr);
    // Returns the buffer's index for the value adds.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex, uint8_t kind);

    // Sorts every list (scalars, vectors, matrices) and sizes the values stream.
    // Values that no stream can hold (an array over kMaxValueArraySize
    // elements, more than kMaxValuesSizeBound bytes in all, or a list over
    // 65536 entries) are dropped, and ValuesFitStream says so.
    void ComputeValuesBufferSize();
    int32_t GetValuesSizeBound() const { return m_ValuesSizeBound; }
    static constexpr int64_t kMaxValuesSizeBound = int64_t(1) << 24;
    static constexpr int32_t kMaxValueArraySize = 0xFFFF;
    bool ValuesFitStream() const { return m_ValuesFitStream; }
    // What the values asked for when they were last sized: their bytes and largest array.
    int64_t GetUnpackedValuesSize() const { return m_UnpackedValuesSize; }
    int32_t GetLargestValueArray() const { return m_LargestValueArray; }

    // The float offset of every value parameter, main list first, and a value
    // cache of that many floats filled with NaN (0x7FC00000), so that the
    // first set of every value is applied.
    struct ParamOffsets
    {
        dynamic_array<int32_t> offsets{MemLabel::GfxDevice};
        dynamic_array<float> cache{MemLabel::GfxDevice};
    };
    void ComputeParamOffsets(ParamOffsets& output) const;

    // One value PrepareValues took from elsewhere than the material sheet, for
    // the render thread to refresh from the current global values.
    struct CollectedValue
    {
        // The source kind (1 global, 2 built-in, 3 no property, 4 default).
        int32_t source;
        // Its position there; -1 for defaults.
        int32_t index;
        // The property id; for built-in textures their index with bits 30 and 31 set.
        int32_t propertyID;
        // Byte position of the value in the stream plus the base offset.
        int32_t position;
        int32_t count;
        // What the value is: a ShaderPropertyType (float, vector, matrix, texture, buffer).
        int32_t type;
    };
    using Collector = dynamic_array<CollectedValue>;

    // Appends the values stream; returns whether any texture fell back to its
    // default. Values come through GetShaderValueLookups.
    bool PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global, dynamic_array<uint8_t>& output,
                       int32_t baseOffset, Collector* collector) const;
    // The same stream from one sheet, only for the parameters it holds.
    void PrepareSheetValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& output) const;
    // The bytes one element of a list's parameter takes in the values stream:
    // 4 for scalars, 16 for vectors, 64 for matrices.
    static size_t PackedElementBytes(const ValueList& list, size_t index);
    // The position of the texture count word of a stream these parameters wrote.
    const uint8_t* SkipValueLists(const uint8_t* stream) const;

    const ValueList& GetValueList() const { return m_Values; }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<UAVParameter>& GetUAVParams() const { return m_UAVParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const dynamic_array<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinPerDrawMatrixParam* GetPerDrawMatrixParams() const { return m_PerDrawMatrices; }

private:
    ValueList& ListFor(int32_t constantBufferIndex);
    int32_t ConstantBufferWord(int32_t constantBufferIndex) const;

    ValueList m_Values;
    // The empty table's bound, so a table packed before it is sized stays in bounds.
    int32_t m_ValuesSizeBound = 12;
    bool m_ValuesFitStream = true;
    int64_t m_UnpackedValuesSize = 12;
    int32_t m_LargestValueArray = 0;
    dynamic_array<TextureParameter> m_TextureParams{MemLabel::DynamicArray};
    dynamic_array<UAVParameter> m_UAVParams{MemLabel::DynamicArray};
    dynamic_array<BufferParameter> m_BufferParams{MemLabel::DynamicArray};
    dynamic_array<ConstantBuffer> m_ConstantBuffers{MemLabel::DynamicArray};
    BuiltinPerDrawMatrixParam m_PerDrawMatrices[kBuiltinPerDrawMatrixCount];
};

// Reads a stream's texture count and, when it is not 0, binds its textures to
// the stage; returns the position after the bindings.
const uint8_t* ApplyTextureBindings(const uint8_t* stream, GfxDevice& device, ShaderStage stage);
