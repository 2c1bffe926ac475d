#pragma once

#include <cstdint>

// A texture binding record, the 32-byte value of a sheet's texture property.
// The graphics device's built-in texture values are its first five fields.
struct ShaderTextureProperty
{
    int32_t textureID = 0;
    // 0 "NONE", 1 "any", 2 "2D", 3 "3D", 4 "cubemap", 5 "texarray", 6 "cubearray".
    int32_t dimension = 0;
    // What the shader declared; 1 accepts every texture.
    int32_t declaredDimension = 1;
    int32_t bindingFlags = 0;
    // Property id of the built-in texture standing in when none fits; -1 none.
    int32_t defaultTexture = -1;
    // Derived vectors, counted from the start of the vector range; -1 not made.
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t hdrDecodeIndex = -1;
};
static_assert(sizeof(ShaderTextureProperty) == 32);

// The word of a dimension code in messages; "NONE" outside the table.
const char* GetTextureDimensionName(int32_t dimension);

namespace BuiltinTextureParam
{
// Stores the id and the dimension, logging (mode 1) a bound texture whose
// dimension differs from a declared one other than "any"; then the binding
// flags. The record is updated in every case.
void Set(ShaderTextureProperty& record, int32_t textureID, int32_t dimension, int32_t bindingFlags, int32_t propertyID);
} // namespace BuiltinTextureParam
