#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class Material;
class Shader;
class ShaderPropertySheet;
class SharedLightmapSettingsData;
class SharedMaterialData;
struct QualityLevelSettings;
struct ShaderPassContext;

// The per-object and per-frame state the render loops, the depth and
// replacement passes and the shadow code put on the device. Main thread or
// the render job that owns the current device.

// The lightmap keyword bits of a pass context's first keyword word.
enum RenderLoopKeywordBits : uint64_t
{
    kKeywordLightTypeSpot = 0x20,
    kKeywordLightTypeAlternative = 0x40,
    kKeywordLightTypePoint = 0x80,
    kKeywordLightTypeMask = 0xE0,
    kKeywordSoftShadows = 0x100,
    kKeywordScreenShadows = 0x200,
    kKeywordLightmapOn = 0x800,
    kKeywordDirectionalLightmap = 0x1000,
    kKeywordDirectionalLightmapNormals = 0x2000,
    kKeywordDynamicLightmapOn = 0x4000,
};

// A static lightmap index of 0xFFFE or more means none.
constexpr uint16_t kNoStaticLightmap = 0xFFFE;

// The built-in keyword the loops enable for instanced draws, by index.
constexpr int32_t kKeywordInstancingOn = 24;
// An object's draw flag: it would be drawn instanced.
constexpr uint32_t kObjectWantsInstancing = 2;
// A render node's flag: its transform turns the winding (an odd number of
// negative scales).
constexpr uint32_t kNodeOddNegativeScale = 1u << 3;

// What a replacement pass swaps in: the shader and the tag whose value picks
// its subshader (-1: no tag, the first subshader).
struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int32_t tag = -1;
};

// Hands the world matrix and its transform type to the current device.
void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformType);

// The subshader of the shader to draw under the replacement, or -1 when the
// object is not drawn.
int32_t FindReplacementSubShader(Shader& shader, const ShaderReplaceData& replacement, const Material* material);
// The same for the material's shared data, which the render nodes hold; the
// material's own value of the tag comes before its shader's. A null shader
// (a broken material) is -1 unless the replacement decides without it.
int32_t FindReplacementSubShader(Shader& shader, const ShaderReplaceData& replacement, const SharedMaterialData* material);
int32_t FindReplacementSubShader(Shader* shader, const ShaderReplaceData& replacement, const SharedMaterialData* material);
// With a negative value, the shader's own value of the tag in its active
// subshader; -1 when it has none.
int32_t FindReplacementSubShaderByTagValue(Shader& shader, Shader& replacementShader, int32_t tag, int32_t value);
int32_t FindReplacementSubShaderByTagValue(Shader* shader, Shader& replacementShader, int32_t tag, int32_t value);

// Binds the node's lightmaps to the device's built-in textures and sets the
// lightmap keyword bits. Null data is an engine without lightmaps.
void SetLightmapBuiltins(const SharedLightmapSettingsData* data, uint16_t staticIndex, int16_t dynamicIndex, ShaderPassContext& context);
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, ShaderPropertySheet& properties);
void SetLightPassKeywordBits(ShaderPassContext& context, int32_t lightType, int32_t shadowType, int32_t screenShadowMode,
                             bool alternativeType, bool softShadowsAllowed);

// The built-in vector or matrix index of a name, -1 when it names none.
int32_t FindBuiltinVectorIndex(const char* name);
int32_t FindBuiltinMatrixIndex(const char* name);
// A texture of the dimension bound into a built-in slot; texture 0 is the
// empty binding.
void BindBuiltinTexture(GfxDevice& device, int32_t slot, uint32_t textureID, int32_t dimension);
// Writes the current device's built-in vector at the index; nothing for -1.
void SetBuiltinVectorValue(int32_t index, float x, float y, float z, float w);

// The current quality level's and device's answers.
bool IsSoftVegetationEnabled();
bool AreShadowsPossible();
bool AreSoftShadowsAllowed(int32_t qualityShadows, float shadowDistance);
// The light's own resolution, or the quality level's when it is -1.
int32_t GetLightShadowResolution(int32_t lightShadowResolution);
