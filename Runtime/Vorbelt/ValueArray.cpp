/*
 * Builds, copies and frees arrays of typed values grouped by storage kind, along with byte masks
 * and float weights that have one element per value. A constant describes the entries: m_Type
 * picks the group and m_Index the slot in it. Counting a constant's types sizes the groups, so
 * arrays, masks and weights made from the same constant line up slot for slot. A value array is a
 * single block, while a mask or weight is a record plus one data block shared by its groups.
 * Creators return null when memory runs out, and the matching destroy function needs the same
 * allocator.
 */
#include "Runtime/Vorbelt/ValueArray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Vorbelt/Records.h"

namespace vorbelt
{
namespace
{
// Slots needed in each group. Bools and triggers share a counter because both are stored in the
// bool group.
struct ValueKindCounts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;
};

// Looks at m_Type alone. Unfilled and unknown types reach the default case and get no slot, so
// entries of types 1, 1, 9 and 10 give two floats and one bool.
ValueKindCounts CountValueKinds(const ValueArrayConstant& constant)
{
    ValueKindCounts counts;
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        switch (constant.m_Values[i].m_Type)
        {
        case kPositionType:
            ++counts.positions;
            break;
        case kQuaternionType:
            ++counts.quaternions;
            break;
        case kScaleType:
            ++counts.scales;
            break;
        case kFloatType:
            ++counts.floats;
            break;
        case kIntType:
            ++counts.ints;
            break;
        case kBoolType:
        case kTriggerType:
            ++counts.bools;
            break;
        default:
            break;
        }
    }
    return counts;
}

// An empty group takes no bytes and stays null, so a group's count must be checked before its
// pointer is used.
template <class T> T* CarveGroup(memory::InPlaceAllocator& carver, uint32_t count, size_t alignment)
{
    return count == 0 ? nullptr : static_cast<T*>(carver.Allocate(sizeof(T) * count, alignment));
}

// Stops at the shorter length: five source values into three slots copies three, and three into
// five leaves the last two slots as they were. Ranges must not overlap in a way std::copy forbids.
template <class T> void CopyPrefix(uint32_t sourceCount, const BlobPtr<T>& source, uint32_t destinationCount, const BlobPtr<T>& destination)
{
    const uint32_t count = std::min(sourceCount, destinationCount);
    if (count != 0)
        std::copy(source.Get(), source.Get() + count, destination.Get());
}

// Copies one value between arrays when the two entries share a type.
void CopyValueByType(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    // Types must match exactly. A trigger is not copied into a bool entry, although both live in
    // the bool group.
    if (from.m_Type != to.m_Type)
        return;
    // The indexes are used as they are, so each constant must describe the array passed beside it.
    switch (from.m_Type)
    {
    case kFloatType:
        destination.m_FloatValues[to.m_Index] = source.m_FloatValues[from.m_Index];
        break;
    case kIntType:
        destination.m_IntValues[to.m_Index] = source.m_IntValues[from.m_Index];
        break;
    case kBoolType:
    case kTriggerType:
        destination.m_BoolValues[to.m_Index] = source.m_BoolValues[from.m_Index];
        break;
    case kPositionType:
        destination.m_PositionValues[to.m_Index] = source.m_PositionValues[from.m_Index];
        break;
    case kQuaternionType:
        destination.m_QuaternionValues[to.m_Index] = source.m_QuaternionValues[from.m_Index];
        break;
    case kScaleType:
        destination.m_ScaleValues[to.m_Index] = source.m_ScaleValues[from.m_Index];
        break;
    default:
        break;
    }
}

// Any non-zero mask byte selects its slot, and the other slots keep their old value. Source,
// destination and mask must each hold at least count elements.
template <class T>
void CopyMaskedGroup(uint32_t count, const BlobPtr<T>& source, const BlobPtr<T>& destination, const BlobPtr<uint8_t>& mask)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] != 0)
            destination[i] = source[i];
}

// The five mask groups in their order, for operations that treat them alike.
template <class Mask, class Body> void ForEachMaskGroup(Mask& mask, Body body)
{
    // This is also the order of the groups within the mask's byte block. Creating, destroying and
    // combining masks all depend on it.
    body(mask.m_PositionCount, mask.m_PositionValues);
    body(mask.m_QuaternionCount, mask.m_QuaternionValues);
    body(mask.m_ScaleCount, mask.m_ScaleValues);
    body(mask.m_FloatCount, mask.m_FloatValues);
    body(mask.m_IntCount, mask.m_IntValues);
}

} // namespace

// Scans from the front, so it needs no sorting by ID. The result is a position in m_Values, which
// can differ from that entry's m_Index.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_Values[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Each entry starts with ID 0, the given type and its own position as index. Those indexes fit a
// constant of a single type; when types are mixed, the caller has to number the entries anew
// within each storage kind.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewRecord<ValueArrayConstant>(allocator, "a value array constant did not fit its allocator");
    if (constant == nullptr)
        return nullptr;
    constant->m_Count = count;
    constant->m_Values.Set(nullptr);
    // A count of zero is a valid constant whose entry pointer stays null.
    if (count == 0)
        return constant;
    auto* values = static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * count, alignof(ValueConstant)));
    if (values == nullptr)
    {
        ReportCreationRefused("a value array constant's entries did not fit its allocator");
        // The caller gets only null back, so the record has to be released here or it would leak.
        allocator.Deallocate(constant);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        values[i] = {0, type, i};
    constant->m_Values.Set(values);
    return constant;
}

// A count below source.m_Count copies a prefix; a larger one is not allowed, because count entries
// are read from the source. The unfilled type is a placeholder that the copy overwrites, and IDs,
// types and indexes come across unchanged.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kUnfilledType, count, allocator);
    if (constant != nullptr && count != 0)
        std::copy(source.m_Values.Get(), source.m_Values.Get() + count, constant->m_Values.Get());
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first because their address is stored in the record.
    if (!constant->m_Values.IsNull())
        allocator.Deallocate(constant->m_Values.Get());
    allocator.Deallocate(constant);
}

// No padding is added, since the groups follow the 96-byte record in order of falling alignment.
// One position, two floats and one bool need 96 + 16 + 8 + 1 = 121 bytes.
size_t ValueArrayBlockSize(const ValueArrayConstant& constant)
{
    const ValueKindCounts c = CountValueKinds(constant);
    return sizeof(ValueArray) + sizeof(float4) * (size_t{c.positions} + c.quaternions + c.scales) + sizeof(float) * size_t{c.floats} +
           sizeof(int32_t) * size_t{c.ints} + size_t{c.bools};
}

// Makes one allocation, carves the record and then the groups out of it, and gives every slot a
// default. The entries' IDs are not stored, so the constant is still needed to find a value by ID.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const ValueKindCounts c = CountValueKinds(constant);
    const size_t size = ValueArrayBlockSize(constant);
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
    {
        ReportCreationRefused("a value array did not fit its allocator");
        return nullptr;
    }
    // The carver has exactly the computed size, so the carving order below must stay in step with
    // ValueArrayBlockSize. Bools placed before floats, for example, could call for padding that
    // the size does not include.
    memory::InPlaceAllocator carver(block, size);
    ValueArray* array = new (carver.Allocate(sizeof(ValueArray), 8)) ValueArray();
    float4* positions = CarveGroup<float4>(carver, c.positions, 16);
    float4* quaternions = CarveGroup<float4>(carver, c.quaternions, 16);
    float4* scales = CarveGroup<float4>(carver, c.scales, 16);
    float* floats = CarveGroup<float>(carver, c.floats, 4);
    int32_t* ints = CarveGroup<int32_t>(carver, c.ints, 4);
    uint8_t* bools = CarveGroup<uint8_t>(carver, c.bools, 1);
    // The defaults are neutral: zero position, identity rotation (w is 1) and unit scale. For an
    // empty group both ends of the range are null, so nothing is written.
    std::fill(positions, positions + c.positions, float4{0, 0, 0, 0});
    std::fill(quaternions, quaternions + c.quaternions, float4{0, 0, 0, 1});
    std::fill(scales, scales + c.scales, float4{1, 1, 1, 0});
    std::fill(floats, floats + c.floats, 0.0f);
    std::fill(ints, ints + c.ints, 0);
    std::fill(bools, bools + c.bools, uint8_t{0});
    array->m_PositionCount = c.positions;
    array->m_PositionValues.Set(positions);
    array->m_QuaternionCount = c.quaternions;
    array->m_QuaternionValues.Set(quaternions);
    array->m_ScaleCount = c.scales;
    array->m_ScaleValues.Set(scales);
    array->m_FloatCount = c.floats;
    array->m_FloatValues.Set(floats);
    array->m_IntCount = c.ints;
    array->m_IntValues.Set(ints);
    array->m_BoolCount = c.bools;
    array->m_BoolValues.Set(bools);
    return array;
}

// One call frees everything, because the record sits at the start of the block that holds the
// groups.
void DestroyValueArray(ValueArray* array, memory::Allocator& allocator)
{
    if (array != nullptr)
        allocator.Deallocate(array);
}

// Matches values by group and slot, without regard to IDs, so both arrays should have the same
// layout or share its beginning. The destination's counts do not change.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_PositionCount, source.m_PositionValues, destination.m_PositionCount, destination.m_PositionValues);
    CopyPrefix(source.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionCount, destination.m_QuaternionValues);
    CopyPrefix(source.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleCount, destination.m_ScaleValues);
    CopyPrefix(source.m_FloatCount, source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues);
    CopyPrefix(source.m_IntCount, source.m_IntValues, destination.m_IntCount, destination.m_IntValues);
    CopyPrefix(source.m_BoolCount, source.m_BoolValues, destination.m_BoolCount, destination.m_BoolValues);
}

void CopyValuesByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                     ValueArray& destination, const int32_t* map)
{
    // The map needs one element per destination entry, each either -1 or a valid source position.
    // A map of {2, -1} copies source entry 2 into destination entry 0 and leaves entry 1 alone.
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
        if (map[i] != -1)
            CopyValueByType(sourceConstant.m_Values[static_cast<uint32_t>(map[i])], source, destinationConstant.m_Values[i], destination);
}

void CopyValuesBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    // Here the map's length is the source's entry count. If two source entries name the same
    // destination, the later one wins, provided its type matches.
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
        if (map[i] != -1)
            CopyValueByType(sourceConstant.m_Values[i], source, destinationConstant.m_Values[static_cast<uint32_t>(map[i])], destination);
}

// The destination's counts set the loop lengths, so the source and the mask must be at least as
// large in each group. Bools and triggers are left untouched, as a mask has no bytes for them.
void CopyValuesMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMaskedGroup(destination.m_PositionCount, source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues);
    CopyMaskedGroup(destination.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues);
    CopyMaskedGroup(destination.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues);
    CopyMaskedGroup(destination.m_FloatCount, source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues);
    CopyMaskedGroup(destination.m_IntCount, source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
}

// The bytes start at 0, so a new mask selects nothing until it is filled or inverted.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const ValueKindCounts c = CountValueKinds(constant);
    ValueArrayMask* mask = NewRecord<ValueArrayMask>(allocator, "a value array mask did not fit its allocator");
    if (mask == nullptr)
        return nullptr;
    mask->m_PositionCount = c.positions;
    mask->m_QuaternionCount = c.quaternions;
    mask->m_ScaleCount = c.scales;
    mask->m_FloatCount = c.floats;
    mask->m_IntCount = c.ints;
    const size_t total = size_t{c.positions} + c.quaternions + c.scales + c.floats + c.ints;
    uint8_t* block = total == 0 ? nullptr : static_cast<uint8_t*>(allocator.Allocate(total, 1));
    if (total != 0 && block == nullptr)
    {
        ReportCreationRefused("a value array mask's bytes did not fit its allocator");
        allocator.Deallocate(mask);
        return nullptr;
    }
    if (block != nullptr)
        std::memset(block, 0, total);
    uint8_t* cursor = block;
    ForEachMaskGroup(*mask,
                     [&](uint32_t count, BlobPtr<uint8_t>& values)
                     {
                         // With two positions and three floats the block is five bytes: positions
                         // start at byte 0, floats at byte 2, and the other groups stay null.
                         values.Set(count == 0 ? nullptr : cursor);
                         cursor += count;
                     });
    return mask;
}

// Use 0 or 1 if the mask will later be inverted or combined, since those operations work on bits.
void FillValueArrayMask(ValueArrayMask& mask, uint8_t value)
{
    ForEachMaskGroup(mask,
                     [&](uint32_t count, BlobPtr<uint8_t>& values)
                     {
                         if (count != 0)
                             std::memset(values.Get(), value, count);
                     });
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    FillValueArrayMask(mask, 0);
}

// The destination's count is passed as both lengths, so it alone decides how much is copied. Each
// source group must hold at least that many bytes.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CopyPrefix(destination.m_PositionCount, source.m_PositionValues, destination.m_PositionCount, destination.m_PositionValues);
    CopyPrefix(destination.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionCount, destination.m_QuaternionValues);
    CopyPrefix(destination.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleCount, destination.m_ScaleValues);
    CopyPrefix(destination.m_FloatCount, source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues);
    CopyPrefix(destination.m_IntCount, source.m_IntValues, destination.m_IntCount, destination.m_IntValues);
}

// The AND is bitwise, so 1 with 1 stays selected but 1 with 2 gives 0, although both are non-zero.
// Each group of the other mask must be at least as long as the destination's.
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& other)
{
    const BlobPtr<uint8_t>* others[] = {&other.m_PositionValues, &other.m_QuaternionValues, &other.m_ScaleValues, &other.m_FloatValues,
                                        &other.m_IntValues};
    size_t group = 0;
    ForEachMaskGroup(destination,
                     [&](uint32_t count, BlobPtr<uint8_t>& values)
                     {
                         // The counter moves on once per group, empty ones included, which keeps
                         // the list above paired with the order of ForEachMaskGroup.
                         const uint8_t* with = others[group++]->Get();
                         for (uint32_t i = 0; i < count; ++i)
                             values[i] = static_cast<uint8_t>(values[i] & with[i]);
                     });
}

// Flips only the lowest bit: 0 and 1 swap, whereas 255 becomes 254 and still selects.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachMaskGroup(mask,
                     [](uint32_t count, BlobPtr<uint8_t>& values)
                     {
                         for (uint32_t i = 0; i < count; ++i)
                             values[i] = static_cast<uint8_t>(values[i] ^ 1);
                     });
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // The first non-empty group starts the one byte block.
    uint8_t* block = nullptr;
    ForEachMaskGroup(*mask,
                     [&](uint32_t, BlobPtr<uint8_t>& values)
                     {
                         if (block == nullptr)
                             block = values.Get();
                     });
    // The block is null when every group is empty, as creation then allocated only the record.
    if (block != nullptr)
        allocator.Deallocate(block);
    allocator.Deallocate(mask);
}

// Built like a mask, with a float per value in place of a byte. All weights start at 0, and bools
// and triggers get none.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const ValueKindCounts c = CountValueKinds(constant);
    ValueArrayWeight* weights = NewRecord<ValueArrayWeight>(allocator, "a value array weight did not fit its allocator");
    if (weights == nullptr)
        return nullptr;
    const size_t total = size_t{c.positions} + c.quaternions + c.scales + c.floats + c.ints;
    float* block = total == 0 ? nullptr : static_cast<float*>(allocator.Allocate(total * sizeof(float), alignof(float)));
    if (total != 0 && block == nullptr)
    {
        ReportCreationRefused("a value array weight's floats did not fit its allocator");
        allocator.Deallocate(weights);
        return nullptr;
    }
    std::fill(block, block + total, 0.0f);
    // The block runs positions, quaternions, scales, floats, integers.
    float* cursor = block;
    // The calls below must follow the block's order, because each one moves the cursor past its
    // group. With one position, two floats and one integer, the integer weight is element 3.
    const auto place = [&](uint32_t count, BlobPtr<float>& values)
    {
        values.Set(count == 0 ? nullptr : cursor);
        cursor += count;
    };
    weights->m_PositionCount = c.positions;
    place(c.positions, weights->m_PositionValues);
    weights->m_QuaternionCount = c.quaternions;
    place(c.quaternions, weights->m_QuaternionValues);
    weights->m_ScaleCount = c.scales;
    place(c.scales, weights->m_ScaleValues);
    weights->m_FloatCount = c.floats;
    place(c.floats, weights->m_FloatValues);
    weights->m_IntCount = c.ints;
    place(c.ints, weights->m_IntValues);
    return weights;
}

// Each group is reached through its own pointer, so the order of these calls does not matter. An
// empty group gives an empty range.
void FillValueArrayWeight(ValueArrayWeight& weights, float value)
{
    const auto fill = [value](uint32_t count, const BlobPtr<float>& values) { std::fill(values.Get(), values.Get() + count, value); };
    fill(weights.m_PositionCount, weights.m_PositionValues);
    fill(weights.m_QuaternionCount, weights.m_QuaternionValues);
    fill(weights.m_ScaleCount, weights.m_ScaleValues);
    fill(weights.m_IntCount, weights.m_IntValues);
    fill(weights.m_FloatCount, weights.m_FloatValues);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    if (weights == nullptr)
        return;
    // Listed in block order, not record order, so the first non-null pointer is the address that
    // was allocated. With two floats and one integer, the integer group points at element 2, and
    // freeing that pointer would be invalid.
    const BlobPtr<float>* groups[] = {&weights->m_PositionValues, &weights->m_QuaternionValues, &weights->m_ScaleValues,
                                      &weights->m_FloatValues, &weights->m_IntValues};
    for (const BlobPtr<float>* group : groups)
        if (!group->IsNull())
        {
            allocator.Deallocate(group->Get());
            break;
        }
    allocator.Deallocate(weights);
}
} // namespace vorbelt
