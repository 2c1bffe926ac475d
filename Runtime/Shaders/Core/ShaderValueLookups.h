#pragma once

#include <cstdint>

class ShaderPropertySheet;

// Where a looked-up value came from: low 32 bits the position there, high 32
// bits the kind.
enum ShaderValueSourceKind : uint32_t
{
    kShaderValueFromMaterial = 0,
    kShaderValueFromGlobal = 1,
    kShaderValueFromBuiltin = 2,
    kShaderValueNoProperty = 3,
    kShaderValueDefault = 4,
};
inline uint64_t MakeShaderValueSource(uint32_t kind, uint32_t position)
{
    return (static_cast<uint64_t>(kind) << 32) | position;
}
inline uint32_t GetShaderValueSourceKind(uint64_t source)
{
    return static_cast<uint32_t>(source >> 32);
}
inline uint32_t GetShaderValueSourcePosition(uint64_t source)
{
    return static_cast<uint32_t>(source);
}
// What callers set before a lookup.
constexpr uint64_t kShaderValueSourceUnset = (static_cast<uint64_t>(kShaderValueDefault) << 32) | 0xFFFFFFFFu;

// The first two fields of every texture binding record: a sheet's texture
// property, a device built-in texture value, a default binding.
struct ShaderTexEnv
{
    int32_t textureID;
    int32_t dimension;
};

// A texture binding as programs take it: 12 bytes.
struct ShaderTextureBinding
{
    int32_t unitIndex;
    int32_t samplerIndex;
    uint32_t textureID;
};

struct ShaderValueWithCount
{
    const void* value;
    // The array count; 0 for a sheet value that is no array.
    int32_t count;
};

// How parameter packing finds a value: the material sheet, then the global
// sheet, then the device's built-in values, else a default. The pass
// application installs the real lookups; the default answers every lookup
// with the default value (float 0, vector 0, identity matrix, buffer 0, an
// unbound texture of the asked dimension) and report kind 4. Any thread that
// prepares draws; installed on the main thread.
class ShaderValueLookups
{
public:
    virtual ~ShaderValueLookups() = default;

    virtual ShaderValueWithCount FindFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                uint64_t& source) const;
    virtual ShaderValueWithCount FindVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                 uint64_t& source) const;
    virtual ShaderValueWithCount FindMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                 uint64_t& source) const;
    virtual const int32_t* FindBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                           uint64_t& source) const;
    virtual const ShaderTexEnv* FindTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                 int32_t dimension, uint64_t& source) const;
    // The binding of a record: its texture id, or the default texture of its
    // dimension when it has none (the default keeps 0).
    virtual void ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex, ShaderTextureBinding& out) const;
};

const ShaderValueLookups& GetShaderValueLookups();
void SetShaderValueLookups(const ShaderValueLookups* lookups);
