/*
 * Answers shader value lookups with constants that live as long as the program, and holds the
 * pointer through which callers reach the installed lookups. Each Find method here ignores the
 * sheets and the id, marks the source as unset and returns the address of a file-level constant,
 * so these defaults hand out no null. SetShaderValueLookups keeps the shared pointer non-null,
 * which is why GetShaderValueLookups can dereference it unchecked.
 */
#include "Runtime/Shaders/Core/ShaderValueLookups.h"

namespace
{
// Shared by the float and the vector lookup, so it has to hold at least the four floats a vector
// reader takes.
const float kDefaultShaderValue[16] = {};
const float kDefaultShaderMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int32_t kDefaultShaderBuffer = 0;
// Unbound records of each dimension code.
const ShaderTexEnv kDefaultShaderTexEnvs[7] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}};

const ShaderValueLookups s_DefaultShaderValueLookups;
// Borrowed, not owned: an installed object has to outlive its time here.
const ShaderValueLookups* s_ShaderValueLookups = &s_DefaultShaderValueLookups;
} // namespace

ShaderValueWithCount ShaderValueLookups::FindFloatValue(const ShaderPropertySheet*, const ShaderPropertySheet*, int32_t,
                                                        uint64_t& source) const
{
    source = kShaderValueSourceUnset;
    return {kDefaultShaderValue, 1};
}

ShaderValueWithCount ShaderValueLookups::FindVectorValue(const ShaderPropertySheet*, const ShaderPropertySheet*, int32_t,
                                                         uint64_t& source) const
{
    source = kShaderValueSourceUnset;
    return {kDefaultShaderValue, 1};
}

ShaderValueWithCount ShaderValueLookups::FindMatrixValue(const ShaderPropertySheet*, const ShaderPropertySheet*, int32_t,
                                                         uint64_t& source) const
{
    source = kShaderValueSourceUnset;
    return {kDefaultShaderMatrix, 1};
}

const int32_t* ShaderValueLookups::FindBufferValue(const ShaderPropertySheet*, const ShaderPropertySheet*, int32_t, uint64_t& source) const
{
    source = kShaderValueSourceUnset;
    return &kDefaultShaderBuffer;
}

const ShaderTexEnv* ShaderValueLookups::FindTextureValue(const ShaderPropertySheet*, const ShaderPropertySheet*, int32_t, int32_t dimension,
                                                         uint64_t& source) const
{
    source = kShaderValueSourceUnset;
    // Dimension 2 gives the record {0, 2}; 7 or -1 falls back to entry 0, which keeps the index
    // inside the seven entries.
    return &kDefaultShaderTexEnvs[dimension >= 0 && dimension < 7 ? dimension : 0];
}

void ShaderValueLookups::ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex,
                                          ShaderTextureBinding& out) const
{
    out.unitIndex = bindIndex;
    out.samplerIndex = samplerIndex;
    out.textureID = static_cast<uint32_t>(record.textureID);
}

const ShaderValueLookups& GetShaderValueLookups()
{
    return *s_ShaderValueLookups;
}

void SetShaderValueLookups(const ShaderValueLookups* lookups)
{
    s_ShaderValueLookups = lookups != nullptr ? lookups : &s_DefaultShaderValueLookups;
}
