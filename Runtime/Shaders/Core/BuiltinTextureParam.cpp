/*
 * Writes texture bindings into property records and answers texture queries through a replaceable
 * object. BuiltinTextureParam::Set checks a binding against the declared dimension but only
 * reports a mismatch, naming both dimensions from the word table. The queries object sits behind
 * one file-wide pointer that starts at the built-in default.
 */
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"

#include <iterator>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Strings/Format.h"

namespace
{
const char* const kTextureDimensionNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};

const ShaderTextureQueries s_DefaultShaderTextureQueries;
const ShaderTextureQueries* s_ShaderTextureQueries = &s_DefaultShaderTextureQueries;
} // namespace

const char* GetTextureDimensionName(int32_t dimension)
{
    if (dimension < 0 || dimension >= static_cast<int32_t>(std::size(kTextureDimensionNames)))
        return kTextureDimensionNames[0];
    return kTextureDimensionNames[dimension];
}

void BuiltinTextureParam::Set(ShaderTextureProperty& record, int32_t textureID, int32_t dimension, int32_t bindingFlags, int32_t propertyID)
{
    record.textureID = textureID;
    record.dimension = dimension;
    // Unbinding, with id 0 and dimension 0, is silent whatever was declared. A cubemap (4) given
    // to a record declared 2D (2) is logged, yet the mismatching values stay stored.
    if ((textureID != 0 || dimension != 0) && record.declaredDimension != 1 && record.declaredDimension != dimension)
    {
        LogMessage(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                          GetTextureDimensionName(dimension), GetTextureDimensionName(record.declaredDimension),
                          FastPropertyName::GetName(propertyID)),
                   0, "", 0, kLogModeError);
    }
    record.bindingFlags = bindingFlags;
}

const ShaderTextureQueries& GetShaderTextureQueries()
{
    return *s_ShaderTextureQueries;
}

void SetShaderTextureQueries(const ShaderTextureQueries* queries)
{
    // The pointer is kept, not a copy, so the object must outlive its use here; null restores the
    // default.
    s_ShaderTextureQueries = queries != nullptr ? queries : &s_DefaultShaderTextureQueries;
}

const ShaderTexEnv* ShaderTextureQueries::GetDefaultTexEnv(int32_t dimension) const
{
    static const ShaderTexEnv kUnboundTexEnvs[7] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}};
    return &kUnboundTexEnvs[dimension >= 0 && dimension < 7 ? dimension : 0];
}
