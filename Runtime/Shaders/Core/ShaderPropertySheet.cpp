/*
 * Stores shader properties in three arrays: ids and descriptors run in parallel, grouped by type,
 * while value bytes lie in the order they were added. A bounds table marks where each type's group
 * starts and ends, and each descriptor packs the byte offset of its value with an array count and
 * a gamma flag. Setters find or insert an entry, then write through its offset. The sheet can be
 * flattened into one block and later borrow such a block in place, so code that writes first takes
 * its own copy of the arrays it changes. The dynamic variant queues values and merges their
 * entries into the groups in one pass.
 */
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Hashing/MurmurHash2A.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/Internal/SheetStorage.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr uint32_t kSheetHashSeed = 0x9747b28cu;
// One more bound than there are types, so that type t always spans bounds[t] to bounds[t + 1].
constexpr size_t kFlatBoundsBytes = sizeof(int32_t) * (kShaderPropertyTypeCount + 1);
// The bounds plus the two trailing hashes: with five types, 24 + 8 = 32 bytes, which is also the
// flat size of an empty sheet.
constexpr size_t kFlatOverheadBytes = kFlatBoundsBytes + 2 * sizeof(uint32_t);
// Bytes of one element of each type; textures and buffers are never arrays.
constexpr size_t kSheetElementBytes[kShaderPropertyTypeCount] = {4, 16, 64, 32, 4};

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

bool IsValueType(int32_t type)
{
    return type >= kShaderPropertyFloat && type <= kShaderPropertyMatrix;
}

void LogSheetFull(int32_t id, size_t valueBytes, size_t heldBytes)
{
    LogMessage(
        Format("Shader property '%s' needs %zu value bytes, but the sheet holds %zu of the %zu it can address; the property is not added",
               FastPropertyName::GetName(id), valueBytes, heldBytes, kShaderPropertyMaxValueBytes),
        0, "", 0, kLogModeError);
}

// Assigning a fresh array drops owned storage or lets go of a borrowed block, where clear() could
// keep hold of it.
template <class T> void ReleaseSheetArray(dynamic_array<T>& array, MemoryLabel label)
{
    array = dynamic_array<T>(label);
}

uint32_t ReadFlatWord(const uint8_t* bytes, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes + offset, sizeof(word));
    return word;
}
} // namespace

// The sRGB curve up to 1, then a plain 2.2 power for brighter values. For example, 0.5 becomes
// about 0.214 and 2 about 4.59; negative input stays negative through the linear segment.
float ShaderGammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

// The inverse over 0 to 1, so about 0.214 returns to 0.5. Negative input becomes 0, so a negative
// value does not survive a round trip.
float ShaderLinearToGamma(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label) : m_Names(label), m_Descriptors(label), m_Values(label), m_Label(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& source) : ShaderPropertySheet(label)
{
    CopyFrom(source);
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Copies contents and hashes but keeps this sheet's own memory label. The result owns its arrays
// even when the source borrows a flat block.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    if (&source == this)
        return;
    // Borrowed storage is let go, never written.
    if (IsBorrowingFlatBlock())
        Clear(false);
    std::memcpy(m_Bounds, source.m_Bounds, sizeof(m_Bounds));
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Descriptors.assign(source.m_Descriptors.begin(), source.m_Descriptors.end());
    m_Values.assign(source.m_Values.begin(), source.m_Values.end());
    m_Hash = source.m_Hash;
    m_LayoutHash = source.m_LayoutHash;
    m_FlagByte = source.m_FlagByte;
}

// Leaves the flag byte alone. With keepMemory the arrays keep their capacity for refilling, but
// borrowed arrays are let go either way, since their storage is not the sheet's to reuse.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_Bounds, 0, sizeof(m_Bounds));
    m_Hash = 0;
    m_LayoutHash = 0;
    if (keepMemory && !IsBorrowingFlatBlock())
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
        return;
    }
    ReleaseSheetArray(m_Names, m_Label);
    ReleaseSheetArray(m_Descriptors, m_Label);
    ReleaseSheetArray(m_Values, m_Label);
}

// Counts entries of all types together, and takes ownership first because a borrowed block cannot
// grow.
void ShaderPropertySheet::ReserveProperties(size_t count)
{
    OwnSheetArray(m_Names, m_Label);
    OwnSheetArray(m_Descriptors, m_Label);
    m_Names.reserve(count);
    m_Descriptors.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t count)
{
    OwnSheetArray(m_Values, m_Label);
    m_Values.reserve(count);
}

// Inserts at the end of the type's group and appends the value bytes, returning the index or -1
// when the value space is full. With bounds 0, 2, 3, 3, 3, 3 a new float goes to index 2, the
// vector moves from 2 to 3, and the bounds become 0, 3, 4, 4, 4, 4. Indices at or after the
// insertion point shift, so an index kept from before may be stale; value offsets do not change.
int32_t ShaderPropertySheet::AddProperty(int32_t id, int32_t type, size_t valueBytes, int32_t arrayCount, uint32_t descriptorFlags)
{
    const size_t held = m_Values.size();
    // Compares against the room left instead of adding, so a huge request cannot wrap. The first
    // test keeps that subtraction from going below zero.
    if (held > kShaderPropertyMaxValueBytes || valueBytes > kShaderPropertyMaxValueBytes - held)
    {
        LogSheetFull(id, valueBytes, held);
        return -1;
    }
    OwnSheetArray(m_Names, m_Label);
    OwnSheetArray(m_Descriptors, m_Label);
    OwnSheetArray(m_Values, m_Label);

    const int32_t index = m_Bounds[type + 1];
    const size_t count = m_Names.size();
    if (count + 1 > m_Names.capacity())
    {
        // Doubling keeps repeated adds from reallocating each time; both arrays grow together
        // because they share indices.
        const size_t grown = std::max(m_Names.capacity() * 2, count + 1);
        m_Names.reserve(grown);
        m_Descriptors.reserve(grown);
    }
    m_Names.resize(count + 1);
    m_Descriptors.resize(count + 1);
    const size_t moved = count - static_cast<size_t>(index);
    std::memmove(m_Names.data() + index + 1, m_Names.data() + index, moved * sizeof(int32_t));
    std::memmove(m_Descriptors.data() + index + 1, m_Descriptors.data() + index, moved * sizeof(uint32_t));
    m_Names[static_cast<size_t>(index)] = id;
    // The new value starts at the old end of the value bytes. Seven floats added after 8 bytes get
    // count 7 and offset 8; a single value has count 0.
    m_Descriptors[static_cast<size_t>(index)] =
        (static_cast<uint32_t>(arrayCount) << kShaderPropertyCountShift) | static_cast<uint32_t>(held) | descriptorFlags;

    // Values grow to exactly the size needed.
    if (held + valueBytes > m_Values.capacity())
        m_Values.reserve(held + valueBytes);
    m_Values.resize(held + valueBytes);
    // Every group after this type starts one entry later, and the last bound, which is the
    // property count, grows too.
    for (int32_t t = type + 1; t <= kShaderPropertyTypeCount; ++t)
        ++m_Bounds[t];
    return index;
}

// Scans the type's group alone, so one id may exist under several types. If an id occurs twice in
// a group, the earlier entry wins.
int32_t ShaderPropertySheet::FindInType(int32_t id, int32_t type) const
{
    for (int32_t i = m_Bounds[type]; i < m_Bounds[type + 1]; ++i)
    {
        if (m_Names[static_cast<size_t>(i)] == id)
            return i;
    }
    return -1;
}

// Unlike an index, the byte offset stays good while properties are added, since values are
// appended and not moved.
int32_t ShaderPropertySheet::FindOffset(int32_t id, int32_t type) const
{
    const int32_t index = FindInType(id, type);
    return index < 0 ? -1 : GetValueOffsetAt(index);
}

// The pointer holds until the value array grows or is replaced, so the setters fetch it after
// finding or adding the entry.
float* ShaderPropertySheet::FloatsAt(int32_t index)
{
    return reinterpret_cast<float*>(m_Values.data() + GetValueOffsetAt(index));
}

const float* ShaderPropertySheet::FloatsAt(int32_t index) const
{
    return reinterpret_cast<const float*>(m_Values.data() + GetValueOffsetAt(index));
}

// A gamma float is stored linear when the linear colour space is active, so it is turned back
// here. The active space must be the same as at the write: 0.5 stored unconverted would read as
// about 0.735.
float ShaderPropertySheet::GetFloatAt(int32_t index) const
{
    const float value = *FloatsAt(index);
    if ((GetDescriptorAt(index) & kShaderPropertyGammaBit) != 0 && IsLinearColorSpace())
        return ShaderLinearToGamma(value);
    return value;
}

// Converts the three colour components and returns the fourth as stored.
ShaderVector4f ShaderPropertySheet::GetVectorAt(int32_t index) const
{
    const float* stored = FloatsAt(index);
    ShaderVector4f value{stored[0], stored[1], stored[2], stored[3]};
    if ((GetDescriptorAt(index) & kShaderPropertyGammaBit) != 0 && IsLinearColorSpace())
    {
        value.x = ShaderLinearToGamma(value.x);
        value.y = ShaderLinearToGamma(value.y);
        value.z = ShaderLinearToGamma(value.z);
    }
    return value;
}

const float* ShaderPropertySheet::GetFloatArrayAt(int32_t index) const
{
    return static_cast<const float*>(GetArrayAt(index));
}

const ShaderVector4f* ShaderPropertySheet::GetVectorArrayAt(int32_t index) const
{
    return static_cast<const ShaderVector4f*>(GetArrayAt(index));
}

// A count of 0 marks a single value, which gives null here; use the float or vector getters for
// it.
const void* ShaderPropertySheet::GetArrayAt(int32_t index) const
{
    return GetArrayCountAt(index) == 0 ? nullptr : m_Values.data() + GetValueOffsetAt(index);
}

ShaderPropertySheet::ArrayWithCount ShaderPropertySheet::GetArrayWithCount(int32_t index) const
{
    const int32_t count = GetArrayCountAt(index);
    if (count == 0)
        return {nullptr, 0};
    return {m_Values.data() + GetValueOffsetAt(index), count};
}

// Returns the entry to write, adding it if needed, or -1 if it does not fit. The append flag skips
// the search, so the caller must know that the id is new or accept a second entry behind the
// first.
int32_t ShaderPropertySheet::FindOrAddIndex(int32_t id, int32_t type, size_t valueBytes, uint32_t flags)
{
    int32_t index = (flags & kShaderPropertyAppend) != 0 ? -1 : FindInType(id, type);
    // Floats and vectors alone can carry the gamma mark; for other types the flag is dropped.
    const bool gamma = type <= kShaderPropertyVector && (flags & kShaderPropertyGammaColor) != 0;
    if (index >= 0)
    {
        // Written in place: borrowed storage is copied first.
        OwnSheetArray(m_Descriptors, m_Label);
        OwnSheetArray(m_Values, m_Label);
        // The mark is added but not removed, so later writes without the flag still convert.
        if (gamma)
            m_Descriptors[static_cast<size_t>(index)] |= kShaderPropertyGammaBit;
        return index;
    }
    return AddProperty(id, type, valueBytes, 0, gamma ? kShaderPropertyGammaBit : 0);
}

int32_t ShaderPropertySheet::SetFloat(int32_t id, uint32_t flags, float value)
{
    const int32_t index = FindOrAddIndex(id, kShaderPropertyFloat, sizeof(float), flags);
    if (index < 0)
        return -1;
    // Tests the stored descriptor and not the flags, so a float once marked as gamma is converted
    // on each later write.
    if ((GetDescriptorAt(index) & kShaderPropertyGammaBit) != 0 && IsLinearColorSpace())
        value = ShaderGammaToLinear(value);
    *FloatsAt(index) = value;
    return index;
}

int32_t ShaderPropertySheet::SetVector(int32_t id, const ShaderVector4f& value, uint32_t flags)
{
    const int32_t index = FindOrAddIndex(id, kShaderPropertyVector, sizeof(ShaderVector4f), flags);
    if (index < 0)
        return -1;
    ShaderVector4f stored = value;
    if ((GetDescriptorAt(index) & kShaderPropertyGammaBit) != 0 && IsLinearColorSpace())
    {
        stored.x = ShaderGammaToLinear(stored.x);
        stored.y = ShaderGammaToLinear(stored.y);
        stored.z = ShaderGammaToLinear(stored.z);
    }
    // Copied after the entry is found, because adding it may have moved the value array.
    std::memcpy(FloatsAt(index), &stored, sizeof(stored));
    return index;
}

// Changes one component and leaves the others as they are; a new vector takes the others from the
// default. Returns -1 for a component outside 0 to 3 or a full sheet.
int32_t ShaderPropertySheet::SetVectorComponent(int32_t id, int32_t component, const ShaderVector4f& defaultValue, uint32_t flags,
                                                float value)
{
    if (component < 0 || component > 3)
        return -1;
    // Has to be known before the next call, which adds the entry and so hides whether it was
    // there.
    const bool existed = (flags & kShaderPropertyAppend) == 0 && FindInType(id, kShaderPropertyVector) >= 0;
    const int32_t index = FindOrAddIndex(id, kShaderPropertyVector, sizeof(ShaderVector4f), flags);
    if (index < 0)
        return -1;
    const bool linear = IsLinearColorSpace();
    float* stored = FloatsAt(index);
    if (!existed)
    {
        ShaderVector4f initial = defaultValue;
        // The default is given in gamma space like the value, so a new colour needs its first
        // three components converted before the single one is overwritten.
        if ((flags & kShaderPropertyGammaColor) != 0 && linear)
        {
            initial.x = ShaderGammaToLinear(initial.x);
            initial.y = ShaderGammaToLinear(initial.y);
            initial.z = ShaderGammaToLinear(initial.z);
        }
        std::memcpy(stored, &initial, sizeof(initial));
    }
    // A colour converts whichever component it is, the fourth too.
    if ((GetDescriptorAt(index) & kShaderPropertyGammaBit) != 0 && linear)
        value = ShaderGammaToLinear(value);
    stored[component] = value;
    return index;
}

int32_t ShaderPropertySheet::SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags)
{
    const int32_t index = FindOrAddIndex(id, kShaderPropertyMatrix, sizeof(float) * 16, flags & ~kShaderPropertyGammaColor);
    if (index < 0)
        return -1;
    std::memcpy(FloatsAt(index), value.m_Data, sizeof(float) * 16);
    return index;
}

int32_t ShaderPropertySheet::SetBuffer(int32_t id, int32_t handle, uint32_t flags)
{
    const int32_t index = FindOrAddIndex(id, kShaderPropertyBuffer, sizeof(int32_t), flags & ~kShaderPropertyGammaColor);
    if (index < 0)
        return -1;
    std::memcpy(m_Values.data() + GetValueOffsetAt(index), &handle, sizeof(handle));
    return index;
}

// The first write fixes the array's length; later ones can fill it or part of it but not extend
// it. Null data writes zeros. Zero elements or a type that is not float, vector or matrix changes
// nothing.
void ShaderPropertySheet::SetArray(int32_t id, int32_t type, const void* data, size_t elementSize, size_t count)
{
    if (count == 0 || !IsValueType(type))
        return;
    int32_t index = FindInType(id, type);
    if (index < 0)
    {
        if (count > static_cast<size_t>(kShaderPropertyMaxArraySize))
        {
            LogMessage(Format("Property (%s) exceeds maximum allowed array size (%zu). Cap to (%d).", FastPropertyName::GetName(id), count,
                              kShaderPropertyMaxArraySize),
                       0, "", 0, kLogModeWarning);
            count = static_cast<size_t>(kShaderPropertyMaxArraySize);
        }
        size_t bytes = 0;
        // The product is checked for wrapping before it is used as a size, as a wrapped one would
        // reserve too little for the copy below.
        if (__builtin_mul_overflow(count, elementSize, &bytes) || bytes > kShaderPropertyMaxValueBytes)
        {
            LogSheetFull(id, bytes, m_Values.size());
            return;
        }
        // Values stay 4-byte aligned.
        index = AddProperty(id, type, (bytes + 3) & ~size_t(3), static_cast<int32_t>(count), 0);
        if (index < 0)
            return;
    }
    else
    {
        // Asking for 7 elements where 4 are held writes 4. A single value has count 0, so nothing
        // is written to it. A shorter write leaves the remaining elements and the held count as
        // they were.
        const size_t previous = static_cast<size_t>(GetArrayCountAt(index));
        if (previous < count)
        {
            LogMessage(Format("Property (%s) exceeds previous array size (%zu vs %zu). Cap to previous size.",
                              FastPropertyName::GetName(id), count, previous),
                       0, "", 0, kLogModeWarning);
            count = previous;
        }
        OwnSheetArray(m_Values, m_Label);
    }
    uint8_t* destination = m_Values.data() + GetValueOffsetAt(index);
    if (data != nullptr)
        std::memcpy(destination, data, count * elementSize);
    else
        std::memset(destination, 0, count * elementSize);
}

// Fixes an array's length ahead of its data, so that a later SetArray writes in place. An entry
// already held under this type is left untouched, whatever its length.
void ShaderPropertySheet::ReserveArray(int32_t id, int32_t type, size_t count)
{
    if (count == 0 || type < 0 || type >= kShaderPropertyTypeCount || FindInType(id, type) >= 0)
        return;
    if (count > static_cast<size_t>(kShaderPropertyMaxArraySize))
    {
        LogMessage(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", FastPropertyName::GetName(id),
                          static_cast<int32_t>(std::min<size_t>(count, 0x7FFFFFFF)), kShaderPropertyMaxArraySize),
                   0, "", 0, kLogModeWarning);
        count = static_cast<size_t>(kShaderPropertyMaxArraySize);
    }
    const size_t elementBytes = type == kShaderPropertyFloat ? 4 : type == kShaderPropertyVector ? 16 : 64;
    AddProperty(id, type, count * elementBytes, static_cast<int32_t>(count), 0);
}

// Chains three hashes, each seeding the next: ids, descriptors, then values. The result after the
// first two identifies the layout alone, so sheets differing only in values share it. Adding the
// same properties in another order can change both hashes, as ids and offsets then differ. The
// setters here do not refresh them, so call this after the last change.
uint32_t ShaderPropertySheet::ComputeHash()
{
    const int32_t count = GetPropertyCount();
    if (count == 0)
    {
        m_Hash = 0;
        m_LayoutHash = 0;
        return 0;
    }
    const uint32_t bytes = static_cast<uint32_t>(count) * 4u;
    uint32_t hash = MurmurHash2A(m_Names.data(), bytes, kSheetHashSeed);
    hash = MurmurHash2A(m_Descriptors.data(), bytes, hash);
    m_LayoutHash = hash;
    m_Hash = MurmurHash2A(m_Values.data(), static_cast<uint32_t>(m_Values.size()), hash);
    return m_Hash;
}

// Each property costs 8 bytes beside its value, for id and descriptor: a sheet with one float
// takes 4 + 8 + 32 = 44 bytes.
size_t ShaderPropertySheet::GetFlatSize() const
{
    return m_Values.size() + 8 * static_cast<size_t>(GetPropertyCount()) + kFlatOverheadBytes;
}

// Writes bounds, ids, descriptors, values, hash and layout hash with no gaps, the order
// CopyFromFlat expects. The destination must have room for GetFlatSize bytes, and the hashes are
// those last stored.
void ShaderPropertySheet::CopyToFlat(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t idBytes = 4 * static_cast<size_t>(GetPropertyCount());
    std::memcpy(out, m_Bounds, kFlatBoundsBytes);
    out += kFlatBoundsBytes;
    if (idBytes != 0)
    {
        std::memcpy(out, m_Names.data(), idBytes);
        std::memcpy(out + idBytes, m_Descriptors.data(), idBytes);
    }
    out += 2 * idBytes;
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_Hash, sizeof(m_Hash));
    std::memcpy(out + sizeof(m_Hash), &m_LayoutHash, sizeof(m_LayoutHash));
}

// Checks the structure so that each offset can be followed without leaving the block. It does not
// compare the hashes or look at the ids.
bool ShaderPropertySheet::IsValidFlatBlock(const void* block, size_t size)
{
    // The arrays are used in place: the block must be word-aligned, and whole
    // words long so that a property added later lands on a word too.
    if (block == nullptr || size < kFlatOverheadBytes || (reinterpret_cast<uintptr_t>(block) & 3) != 0 || (size & 3) != 0)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    int32_t bounds[kShaderPropertyTypeCount + 1];
    std::memcpy(bounds, bytes, sizeof(bounds));
    // Starting at 0 and never falling, the bounds cannot be negative, which the unsigned count
    // below depends on.
    if (bounds[0] != 0)
        return false;
    for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
    {
        if (bounds[t + 1] < bounds[t])
            return false;
    }
    const size_t count = static_cast<size_t>(bounds[kShaderPropertyTypeCount]);
    // Dividing the space avoids a product that could wrap: 44 bytes leave 12 after the overhead,
    // so one property at most.
    if (count > (size - kFlatOverheadBytes) / 8)
        return false;
    // Whatever the entries leave over must be values, as the block stores no separate length for
    // them.
    const size_t valueBytes = size - kFlatOverheadBytes - 8 * count;
    const size_t descriptors = kFlatBoundsBytes + 4 * count;
    for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
    {
        for (int32_t i = bounds[t]; i < bounds[t + 1]; ++i)
        {
            const uint32_t descriptor = ReadFlatWord(bytes, descriptors + 4 * static_cast<size_t>(i));
            const size_t offset = descriptor & kShaderPropertyOffsetMask;
            // Count 0 means one element. A float at offset 0 needs 4 value bytes, so a 40-byte
            // block holding one float, with no value bytes left, is refused.
            const size_t elements = (descriptor & kShaderPropertyCountMask) >> kShaderPropertyCountShift;
            // Values are read as words in place.
            if ((offset & 3) != 0 || offset + kSheetElementBytes[t] * std::max<size_t>(elements, 1) > valueBytes)
                return false;
        }
    }
    return true;
}

// Borrows the block without copying, so it must stay alive and unchanged until the sheet is
// cleared or has taken copies of all three arrays. The old contents are gone even when the block
// is refused.
bool ShaderPropertySheet::CopyFromFlat(const void* block, size_t size)
{
    Clear(false);
    if (!IsValidFlatBlock(block, size))
    {
        LogMessage(Format("A flat property sheet block of %zu bytes is not a property sheet; the sheet stays empty", size), 0, "", 0,
                   kLogModeError);
        return false;
    }
    // The const is cast away because the arrays take plain pointers; writers call OwnSheetArray
    // first, so the block itself is not modified.
    uint8_t* bytes = static_cast<uint8_t*>(const_cast<void*>(block));
    std::memcpy(m_Bounds, bytes, kFlatBoundsBytes);
    const size_t count = static_cast<size_t>(m_Bounds[kShaderPropertyTypeCount]);
    const size_t valueBytes = size - kFlatOverheadBytes - 8 * count;
    int32_t* names = reinterpret_cast<int32_t*>(bytes + kFlatBoundsBytes);
    uint32_t* descriptors = reinterpret_cast<uint32_t*>(bytes + kFlatBoundsBytes + 4 * count);
    uint8_t* values = bytes + kFlatBoundsBytes + 8 * count;
    m_Names.assign_external(names, names + count);
    m_Descriptors.assign_external(descriptors, descriptors + count);
    m_Values.assign_external(values, values + valueBytes);
    // The hashes are taken from the block as written and not recomputed; they sit directly after
    // the value bytes.
    m_Hash = ReadFlatWord(values, valueBytes);
    m_LayoutHash = ReadFlatWord(values, valueBytes + 4);
    return true;
}

// Appends the value bytes now and leaves the id and descriptor for the commit, so lookups do not
// find the property until then. Refuses types other than float, vector and matrix, and values that
// do not fit.
bool DynamicPropertySheet::QueuePendingProperty(int32_t type, int32_t id, const void* value)
{
    if (!IsValueType(type))
        return false;
    const size_t bytes = kSheetElementBytes[type];
    const size_t held = m_Values.size();
    if (held > kShaderPropertyMaxValueBytes || bytes > kShaderPropertyMaxValueBytes - held)
    {
        LogSheetFull(id, bytes, held);
        return false;
    }
    OwnSheetArray(m_Values, m_Label);
    m_Values.resize(held + bytes);
    std::memcpy(m_Values.data() + held, value, bytes);
    // The bare offset serves as the whole descriptor: count 0 for a single value, and no gamma
    // mark.
    m_Pending.push_back({type, id, static_cast<uint32_t>(held)});
    return true;
}

// Merges the queue in one pass, where adding one by one would shift the later groups each time.
// The value bytes are already in place, so only ids and descriptors move. New entries follow the
// old ones of their type in queue order, with no search for ids already held.
void DynamicPropertySheet::CommitPendingProperties()
{
    if (m_Pending.empty())
        return;
    OwnSheetArray(m_Names, m_Label);
    OwnSheetArray(m_Descriptors, m_Label);
    int32_t pendingCount[3] = {0, 0, 0};
    for (const PendingProperty& pending : m_Pending)
        ++pendingCount[pending.type];

    const size_t newCount = static_cast<size_t>(GetPropertyCount()) + m_Pending.size();
    if (m_Names.capacity() < newCount)
        m_Names.reserve(newCount);
    if (m_Descriptors.capacity() < newCount)
        m_Descriptors.reserve(newCount);
    m_Names.resize(newCount);
    m_Descriptors.resize(newCount);

    // Plans each group's new start and, for the three queued types, the slot after its old
    // entries. Two floats, a vector and a buffer, with a float and a vector queued, give starts 0,
    // 3, 5, 5, 5 and cursors 2, 4, 5.
    int32_t newStart[kShaderPropertyTypeCount];
    int32_t cursor[3];
    int32_t total = 0;
    for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
    {
        newStart[t] = total;
        total += m_Bounds[t + 1] - m_Bounds[t];
        if (t < 3)
        {
            cursor[t] = total;
            total += pendingCount[t];
        }
    }
    // Ranges only move up; the higher ones move first, last entry first.
    for (int32_t t = kShaderPropertyTypeCount - 1; t >= 0; --t)
    {
        // Still reads the old bounds, so they are updated after the moves. In the same case the
        // buffer goes from 3 to 5 before the vector goes from 2 to 3, and the floats stay.
        const int32_t oldStart = m_Bounds[t];
        const int32_t count = m_Bounds[t + 1] - oldStart;
        if (count == 0 || newStart[t] == oldStart)
            continue;
        for (int32_t j = count - 1; j >= 0; --j)
            m_Names[static_cast<size_t>(newStart[t] + j)] = m_Names[static_cast<size_t>(oldStart + j)];
        for (int32_t j = count - 1; j >= 0; --j)
            m_Descriptors[static_cast<size_t>(newStart[t] + j)] = m_Descriptors[static_cast<size_t>(oldStart + j)];
    }
    // Each bound grows by the number queued for the types before it: 0, 2, 3, 3, 3, 4 becomes 0,
    // 3, 5, 5, 5, 6. Textures and buffers cannot be queued, so from the third bound on the whole
    // queue counts.
    m_Bounds[1] += pendingCount[0];
    m_Bounds[2] += pendingCount[0] + pendingCount[1];
    for (int32_t t = 3; t <= kShaderPropertyTypeCount; ++t)
        m_Bounds[t] += pendingCount[0] + pendingCount[1] + pendingCount[2];
    for (const PendingProperty& pending : m_Pending)
    {
        // Fills the gaps left by the moves, here slots 2 and 4; advancing the cursor keeps entries
        // of one type in queue order.
        const size_t at = static_cast<size_t>(cursor[pending.type]++);
        m_Names[at] = pending.id;
        m_Descriptors[at] = pending.descriptor;
    }
    m_Pending.clear();
}
