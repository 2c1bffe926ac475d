#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Memory.h"

namespace vorbelt
{
// Value type codes, shared with the controller's parameter types; 2 and 5 are
// never stored, 10 marks an entry not filled yet.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kUnfilledType = 10,
};

// 12 bytes: the CRC-32 of the value's name, its type and its index within the
// array of its storage kind.
struct ValueConstant
{
    uint32_t m_ID;
    uint32_t m_Type;
    uint32_t m_Index;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};
static_assert(sizeof(ValueConstant) == 12, "a value constant is three words");

struct ValueArrayConstant
{
    uint32_t m_Count;
    BlobPtr<ValueConstant> m_Values;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.TransferBlobArray(m_Values, m_Count, "m_Values");
    }
};

// The 96-byte record heads one 64-byte aligned block that holds every group.
struct ValueArray
{
    uint32_t m_PositionCount;
    BlobPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount;
    BlobPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount;
    BlobPtr<float4> m_ScaleValues;
    uint32_t m_FloatCount;
    BlobPtr<float> m_FloatValues;
    uint32_t m_IntCount;
    BlobPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount;
    BlobPtr<uint8_t> m_BoolValues;
};
static_assert(sizeof(ValueArray) == 96, "a value array's record is six counted groups");

// One byte per value; bools and triggers have none.
struct ValueArrayMask
{
    uint32_t m_PositionCount;
    BlobPtr<uint8_t> m_PositionValues;
    uint32_t m_QuaternionCount;
    BlobPtr<uint8_t> m_QuaternionValues;
    uint32_t m_ScaleCount;
    BlobPtr<uint8_t> m_ScaleValues;
    uint32_t m_FloatCount;
    BlobPtr<uint8_t> m_FloatValues;
    uint32_t m_IntCount;
    BlobPtr<uint8_t> m_IntValues;
};

// One weight per value. The integer group precedes the float group here, while
// the float block is laid out positions, quaternions, scales, floats, integers.
struct ValueArrayWeight
{
    uint32_t m_PositionCount;
    BlobPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount;
    BlobPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount;
    BlobPtr<float> m_ScaleValues;
    uint32_t m_IntCount;
    BlobPtr<float> m_IntValues;
    uint32_t m_FloatCount;
    BlobPtr<float> m_FloatValues;
};

// -1 when the constant is null or holds no entry with the ID; the first wins.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// The size of the one block that CreateValueArray asks for.
size_t ValueArrayBlockSize(const ValueArrayConstant& constant);
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* array, memory::Allocator& allocator);
void CopyValueArray(const ValueArray& source, ValueArray& destination);
// For each destination entry i whose map entry is not -1, source entry map[i],
// when both are of one type.
void CopyValuesByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                     ValueArray& destination, const int32_t* map);
// The same with map[i] naming the destination of source entry i.
void CopyValuesBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
void CopyValuesMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void FillValueArrayMask(ValueArrayMask& mask, uint8_t value);
void ClearValueArrayMask(ValueArrayMask& mask);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& other);
void InvertValueArrayMask(ValueArrayMask& mask);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
void FillValueArrayWeight(ValueArrayWeight& weights, float value);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
} // namespace vorbelt
