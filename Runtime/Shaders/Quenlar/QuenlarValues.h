#pragma once

#include <cstdint>

#include "Runtime/Shaders/Core/ShaderValueLookups.h"

class ShaderPropertySheet;

// Program parameter values: the material sheet, then the global sheet, then
// the device's built-in values, else a default; the report (low 32 bits the
// position, high 32 bits the kind) says which. Read-only; any thread that
// prepares draws.
namespace Quenlar
{
ShaderValueWithCount FindFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report);
ShaderValueWithCount FindVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report);
ShaderValueWithCount FindMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report);
const int32_t* FindBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report);
const ShaderTexEnv* FindTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, int32_t dimension,
                                     uint64_t& report);

// The lookups in the form parameter packing asks for.
class ValueLookups final : public ShaderValueLookups
{
public:
    ShaderValueWithCount FindFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                        uint64_t& source) const override;
    ShaderValueWithCount FindVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                         uint64_t& source) const override;
    ShaderValueWithCount FindMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                         uint64_t& source) const override;
    const int32_t* FindBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                   uint64_t& source) const override;
    const ShaderTexEnv* FindTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                         int32_t dimension, uint64_t& source) const override;
    void ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex, ShaderTextureBinding& out) const override;
};
// The process-wide instance; RegisterQuenlarModule installs it.
const ValueLookups& GetValueLookups();
} // namespace Quenlar

// The device's built-in texture binding at the index when it is bound and
// fits the dimension (1 accepts any), else null.
const ShaderTexEnv* FindBuiltinTexEnv(int32_t index, int32_t dimension);
// The default binding of a dimension (through the texture queries).
const ShaderTexEnv* GetDefaultTexEnv(int32_t dimension);

namespace TexEnv
{
// {bind index, sampler index, the record's texture id or, when it has none,
// its dimension's default texture id}.
void ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex, ShaderTextureBinding& out);
} // namespace TexEnv
