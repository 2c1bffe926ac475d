#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Texture;

// Property types; a sheet keeps each type's properties in one range.
enum ShaderPropertyType : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector = 1,
    kShaderPropertyMatrix = 2,
    kShaderPropertyTexture = 3,
    kShaderPropertyBuffer = 4,
    kShaderPropertyTypeCount = 5,
};

// Setter flags.
enum ShaderPropertyFlags : uint32_t
{
    // The value is a gamma-space colour: held linear in linear colour space.
    kShaderPropertyGammaColor = 1,
    // The caller knows the property is absent: append without looking.
    kShaderPropertyAppend = 2,
};

// Descriptor word: value offset, array count, and two marks.
constexpr uint32_t kShaderPropertyOffsetMask = 0x000FFFFFu;
constexpr uint32_t kShaderPropertyCountShift = 20;
constexpr uint32_t kShaderPropertyCountMask = 0x3FF00000u;
constexpr uint32_t kShaderPropertyGammaBit = 1u << 30;
constexpr uint32_t kShaderPropertyDerivedBit = 1u << 31;
// Offsets have 20 bits.
constexpr size_t kShaderPropertyMaxValueBytes = 1048576;
constexpr int32_t kShaderPropertyMaxArraySize = 1023;

struct ShaderVector4f
{
    float x, y, z, w;
};

// A shader's declaration of a texture property.
struct ShaderTexturePropertyDeclaration
{
    int32_t dimension;
    const char* defaultTextureName;
};

// What SetTextureFromDesc binds.
struct ShaderTextureDesc
{
    int32_t textureID;
    int32_t dimension;
    int32_t bindingFlags;
    float texelSize[4];
    float hdrDecode[4];
};

// Named shader property values: floats, vectors, matrices, textures, buffers
// and arrays of the first three, in three flat arrays (ids, descriptors,
// value bytes) with six range bounds; nothing is allocated per property.
// Values never move once written (until Clear), so value offsets stay valid;
// pointers do not survive an addition. Written by one thread at a time, shared
// through the reference count, and sent to the render thread as its flat form.
class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(MemoryLabel label);
    ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override;

    // The per-draw sheet answers whether properties wait to be committed.
    virtual bool HasExtraData() const { return false; }

    void CopyFrom(const ShaderPropertySheet& source);
    void Clear(bool keepMemory);
    void ReserveProperties(size_t count);
    void ReserveValueBytes(size_t count);

    // Appends a property at the end of its type's range; returns its index, or
    // -1 (logged, nothing changed) when the value bytes would pass 1 MiB.
    // The value bytes are left for the caller.
    int32_t AddProperty(int32_t id, int32_t type, size_t valueBytes, int32_t arrayCount, uint32_t descriptorFlags);

    // Value offsets, or -1.
    int32_t FindFloatProperty(int32_t id) const { return FindOffset(id, kShaderPropertyFloat); }
    int32_t FindVectorProperty(int32_t id) const { return FindOffset(id, kShaderPropertyVector); }
    int32_t FindMatrix(int32_t id) const { return FindOffset(id, kShaderPropertyMatrix); }
    int32_t FindTextureProperty(int32_t id) const { return FindOffset(id, kShaderPropertyTexture); }
    int32_t FindBuffer(int32_t id) const { return FindOffset(id, kShaderPropertyBuffer); }
    // The index, or -1.
    int32_t FindInType(int32_t id, int32_t type) const;
    // Four names per test: the answer is wanted on hot paths, and a sheet holds
    // a handful to a few dozen names in no order the id can use.
    bool HasProperty(int32_t id) const
    {
        const int32_t* names = m_Names.data();
        const int32_t count = GetPropertyCount();
        int32_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            if ((names[i] == id) | (names[i + 1] == id) | (names[i + 2] == id) | (names[i + 3] == id))
                return true;
        }
        for (; i < count; ++i)
        {
            if (names[i] == id)
                return true;
        }
        return false;
    }

    // Values by index, converted back to gamma for gamma colours in linear space.
    float GetFloatAt(int32_t index) const;
    ShaderVector4f GetVectorAt(int32_t index) const;
    // The first element, or null for a property that is no array.
    const float* GetFloatArrayAt(int32_t index) const;
    const ShaderVector4f* GetVectorArrayAt(int32_t index) const;
    const void* GetArrayAt(int32_t index) const;
    struct ArrayWithCount
    {
        const void* data;
        int32_t count;
    };
    ArrayWithCount GetArrayWithCount(int32_t index) const;

    int32_t SetFloat(int32_t id, uint32_t flags, float value);
    int32_t SetVector(int32_t id, const ShaderVector4f& value, uint32_t flags);
    int32_t SetVectorComponent(int32_t id, int32_t component, const ShaderVector4f& defaultValue, uint32_t flags, float value);
    int32_t SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags);
    int32_t SetBuffer(int32_t id, int32_t handle, uint32_t flags);
    // Arrays of type 0 to 2; their element count is fixed when first added.
    void SetArray(int32_t id, int32_t type, const void* data, size_t elementSize, size_t count);
    void ReserveArray(int32_t id, int32_t type, size_t count);

    // Texture properties: their record and derived "_ST", "_TexelSize" and
    // "_HDR" vectors.
    int32_t FindOrAddTexture(int32_t id);
    int32_t AddTextureProperty(int32_t id, const ShaderTexturePropertyDeclaration* declaration);
    void SetTexture(int32_t id, const Texture* texture);
    void SetTextureWithPlacement(int32_t id, const Texture* texture, const float scale[2], const float offset[2]);
    void SetActiveTextureWithPlacement(int32_t id, const Texture* texture, const float scale[2], const float offset[2]);
    void SetTextureScaleOffset(int32_t id, const float scale[2], const float offset[2]);
    void SetTextureWithSize(int32_t id, int32_t textureID, int32_t width, int32_t height, float texelWidth, float texelHeight);
    void SetTextureFromDesc(int32_t id, const ShaderTextureDesc* desc);
    void SetTextureEnv(int32_t id, const ShaderTextureProperty& record);
    void SetTextureWithID(int32_t id, int32_t textureID, int32_t dimension, int32_t bindingFlags);
    // The other sheet must hold the texture property.
    void CopyTextureFrom(int32_t id, const ShaderPropertySheet& other);
    void CopyVectorFrom(const ShaderPropertySheet& other, int32_t otherIndex);
    // Index from the start of the vector range.
    int32_t FindOrAddDerivedVector(int32_t textureID, const char* suffix);
    void SetScaleOffsetValue(int32_t recordOffset, int32_t textureID, const float value[4]);
    void SetTexelSizeValue(int32_t recordOffset, int32_t textureID, const float value[4]);
    void SetHDRDecodeValue(int32_t recordOffset, int32_t textureID, const float value[4]);
    // The record at a texture property's value offset.
    const ShaderTextureProperty& GetTextureAtOffset(int32_t offset) const;

    // Stores both hashes and returns the full one.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // The flat form: bounds, ids, descriptors, values, hash, layout hash.
    size_t GetFlatSize() const;
    void CopyToFlat(void* destination) const;
    // Rebuilds the sheet over the block without copying (the block must
    // outlive the sheet's use of it). A block that is not a sheet's flat form
    // is logged and leaves the sheet empty; returns whether it was taken.
    bool CopyFromFlat(const void* block, size_t size);
    // Whether a block of that size is a flat form that CopyFromFlat takes.
    static bool IsValidFlatBlock(const void* block, size_t size);

    int32_t GetPropertyCount() const { return m_Bounds[kShaderPropertyTypeCount]; }
    int32_t GetRangeBegin(int32_t type) const { return m_Bounds[type]; }
    int32_t GetRangeEnd(int32_t type) const { return m_Bounds[type + 1]; }
    int32_t GetNameAt(int32_t index) const { return m_Names[static_cast<size_t>(index)]; }
    uint32_t GetDescriptorAt(int32_t index) const { return m_Descriptors[static_cast<size_t>(index)]; }
    int32_t GetValueOffsetAt(int32_t index) const { return static_cast<int32_t>(GetDescriptorAt(index) & kShaderPropertyOffsetMask); }
    int32_t GetArrayCountAt(int32_t index) const
    {
        return static_cast<int32_t>((GetDescriptorAt(index) & kShaderPropertyCountMask) >> kShaderPropertyCountShift);
    }
    const uint8_t* GetValueBytes() const { return m_Values.data(); }
    uint8_t* GetValueBytes() { return m_Values.data(); }
    size_t GetValueByteCount() const { return m_Values.size(); }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    uint8_t GetFlagByte() const { return m_FlagByte; }
    // Whether the three arrays borrow a flat block.
    bool IsBorrowingFlatBlock() const { return !m_Values.owns_data() || !m_Names.owns_data(); }

protected:
    int32_t FindOffset(int32_t id, int32_t type) const;
    int32_t FindOrAddIndex(int32_t id, int32_t type, size_t valueBytes, uint32_t flags);
    void SetDerivedValue(int32_t recordOffset, int32_t textureID, int32_t ShaderTextureProperty::*field, const char* suffix,
                         const float value[4]);
    void AssignTexture(int32_t id, const Texture* texture, bool active);
    void WriteScaleOffset(int32_t recordOffset, int32_t id, const float scale[2], const float offset[2]);
    ShaderTextureProperty& TextureAtOffset(int32_t offset);
    float* FloatsAt(int32_t index);
    const float* FloatsAt(int32_t index) const;

    int32_t m_Bounds[kShaderPropertyTypeCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    MemoryLabel m_Label;
    uint8_t m_FlagByte = 1;
};

// The per-draw sheet of the render loops: properties queued with their value
// already written wait in a list until CommitPendingProperties puts them in
// their ranges in one pass.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    struct PendingProperty
    {
        int32_t type;
        int32_t id;
        uint32_t descriptor;
    };

    explicit DynamicPropertySheet(MemoryLabel label) : ShaderPropertySheet(label), m_Pending(label) {}

    bool HasExtraData() const override { return !m_Pending.empty(); }

    // Queues a float, vector or matrix: grows the value bytes by its size and
    // writes the value there. False (logged) past 1 MiB of values or for
    // another type.
    bool QueuePendingProperty(int32_t type, int32_t id, const void* value);
    void CommitPendingProperties();
    const dynamic_array<PendingProperty>& GetPendingProperties() const { return m_Pending; }

private:
    dynamic_array<PendingProperty> m_Pending;
};

// The colour conversions of gamma colours, single precision.
float ShaderGammaToLinear(float value);
float ShaderLinearToGamma(float value);
