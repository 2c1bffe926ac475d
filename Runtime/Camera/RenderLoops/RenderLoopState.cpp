/*
 * Puts the state of an object or light where the draws read it: keyword bits in the first word of
 * the caller's pass context, textures, vectors and the world matrix on the current device, decode
 * vectors in a property sheet. It also picks the subshader of a replacement render and answers
 * shadow and quality questions from the device's capabilities and the current quality level. No
 * state is kept here between calls, so a bit or texture set for one object stays in the context or
 * device until a later call changes it.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

namespace
{
// Clears as well as sets, so passing false also removes what an earlier object left in the
// context. The other bits of the word are untouched.
void SetRenderLoopKeywordBit(ShaderPassContext& context, uint64_t bit, bool on)
{
    if (on)
        context.keywords.words[0] |= bit;
    else
        context.keywords.words[0] &= ~bit;
}

void BindLightmapTexture(GfxDevice& device, int32_t slot, uint32_t textureID)
{
    BindBuiltinTexture(device, slot, textureID, 2);
}
} // namespace

void BindBuiltinTexture(GfxDevice& device, int32_t slot, uint32_t textureID, int32_t dimension)
{
    // The reference writes into the device's slot, while the record below is a local that Set
    // changes; without the three assignments at the end the slot would keep its old texture.
    GfxDevice::BuiltinTexture& builtin = device.GetBuiltinTexture(slot);
    ShaderTextureProperty record = GetBuiltinTextureRecord(device, slot);
    // The name id is the slot number with the texture tag or'ed in, so slot 3 becomes kTextureTag
    // | 3.
    BuiltinTextureParam::Set(record, static_cast<int32_t>(textureID), dimension, 0,
                             static_cast<int32_t>(FastPropertyName::kTextureTag | uint32_t(slot)));
    builtin.textureID = static_cast<TextureID>(record.textureID);
    builtin.dimension = record.dimension;
    builtin.bindingFlags = record.bindingFlags;
}

int32_t FindBuiltinVectorIndex(const char* name)
{
    int32_t index = -1;
    // The lookup's result decides, not the index, so a failed lookup gives -1 whatever it wrote
    // there.
    return FindBuiltinVector(name, index) ? index : -1;
}

int32_t FindBuiltinMatrixIndex(const char* name)
{
    int32_t index = -1;
    return FindBuiltinMatrix(name, index) ? index : -1;
}

void SetBuiltinVectorValue(int32_t index, float x, float y, float z, float w)
{
    // Skips the -1 of FindBuiltinVectorIndex, so a caller may pass an unfound name's index
    // straight on. The upper end is the caller's duty.
    if (index >= 0)
        GetGfxDevice().GetBuiltinVector(index) = {x, y, z, w};
}

void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

int32_t FindReplacementSubShader(Shader& shader, const ShaderReplaceData& replacement, const Material* material)
{
    // A null material becomes null shared data, which leaves the tag's value to the shader alone.
    return FindReplacementSubShader(shader, replacement, material != nullptr ? material->GetSharedMaterialData() : nullptr);
}

int32_t FindReplacementSubShader(Shader& shader, const ShaderReplaceData& replacement, const SharedMaterialData* material)
{
    return FindReplacementSubShader(&shader, replacement, material);
}

int32_t FindReplacementSubShader(Shader* shader, const ShaderReplaceData& replacement, const SharedMaterialData* material)
{
    if (replacement.replacementShader == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    // The -1 survives when there is no material, no tag or no entry for it, and tells the next
    // function to ask the shader. If the material has value 12 for tag 7, the replacement shader
    // is searched for 7 = 12 and the object's own shader is never consulted.
    int32_t value = -1;
    if (material != nullptr && replacement.tag >= 0)
    {
        const SortedTagList::Tag* found = material->tags.Find(replacement.tag);
        if (found != material->tags.end())
            value = found->value;
    }
    return FindReplacementSubShaderByTagValue(shader, *replacement.replacementShader, replacement.tag, value);
}

int32_t FindReplacementSubShaderByTagValue(Shader& shader, Shader& replacementShader, int32_t tag, int32_t value)
{
    return FindReplacementSubShaderByTagValue(&shader, replacementShader, tag, value);
}

int32_t FindReplacementSubShaderByTagValue(Shader* shader, Shader& replacementShader, int32_t tag, int32_t value)
{
    // Tested before the shader is looked at, so without a tag even a null shader gives subshader
    // 0.
    if (tag < 0)
        return 0;
    if (value < 0)
    {
        value = shader != nullptr ? Shader::GetTag(shader->GetParsedShader(), tag, true) : -1;
        if (value < 0)
            return -1;
    }
    return replacementShader.FindSubShaderByTag(tag, value);
}

void SetLightmapBuiltins(const SharedLightmapSettingsData* data, uint16_t staticIndex, int16_t dynamicIndex, ShaderPassContext& context)
{
    // Most objects have no lightmap, and most draws find its keywords off
    // already: then there is nothing to change.
    constexpr uint64_t kLightmapKeywords =
        kKeywordDirectionalLightmapNormals | kKeywordDirectionalLightmap | kKeywordLightmapOn | kKeywordDynamicLightmapOn;
    // An object without lightmaps that follows a lightmapped one fails the last test and goes on,
    // so that the stale bits are cleared.
    if (staticIndex >= kNoStaticLightmap && dynamicIndex == -1 && (context.keywords.words[0] & kLightmapKeywords) == 0)
        return;
    const int32_t mode = data != nullptr ? data->lightmapsMode : 0;
    const int32_t directionality = data != nullptr ? data->directionalityMode : 0;
    // An index past the snapshot's lightmaps (a scene whose lightmaps were
    // refused) is no lightmap.
    if (data != nullptr && staticIndex < kNoStaticLightmap && staticIndex >= data->GetLightmapCount())
        staticIndex = kNoStaticLightmap;
    // Must follow the range check above. With 3 lightmaps, static index 5 has become 0xFFFE by
    // now; if the dynamic index is -1, all four lightmap bits then end up off.
    const bool noLightmaps = staticIndex >= kNoStaticLightmap && dynamicIndex == -1;
    // Mode 2 turns both directional bits off. Otherwise directionality 1 sets one, 2 sets the
    // other and 0 neither, so the two are never on together.
    const bool directional = !noLightmaps && mode != 2;
    SetRenderLoopKeywordBit(context, kKeywordDirectionalLightmapNormals, directional && directionality == 2);
    SetRenderLoopKeywordBit(context, kKeywordDirectionalLightmap, directional && directionality == 1);

    GfxDevice& device = GetGfxDevice();
    SetRenderLoopKeywordBit(context, kKeywordLightmapOn, staticIndex < kNoStaticLightmap);
    if (staticIndex < kNoStaticLightmap)
    {
        // The default pair is bound only when data is null, since an index past the count was
        // already turned into none.
        LightmapPair pair;
        if (data != nullptr && staticIndex < data->GetLightmapCount())
            pair = data->GetLightmaps()[staticIndex];
        BindLightmapTexture(device, kBuiltinTextureLightmap, pair.lightmap);
        BindLightmapTexture(device, kBuiltinTextureLightmapInd, pair.directional);
    }

    SetRenderLoopKeywordBit(context, kKeywordDynamicLightmapOn, dynamicIndex != -1);
    if (dynamicIndex != -1)
    {
        // Unlike a static index, a dynamic one past the count is not turned into none: its keyword
        // stays on and this default triple is bound. Index -2 reads as 65534.
        DynamicLightmapTriple triple;
        // The index is 16-bit: a negative one other than -1 lies beyond any array.
        const uint32_t index = static_cast<uint16_t>(dynamicIndex);
        if (data != nullptr && index < data->GetDynamicLightmapCount())
            triple = data->GetDynamicLightmaps()[index];
        BindLightmapTexture(device, kBuiltinTextureDynamicLightmap, triple.lightmap);
        // Directionality 1 binds one extra texture and 2 binds both; at 0 the two slots keep what
        // they held.
        if (directionality != 0)
            BindLightmapTexture(device, kBuiltinTextureDynamicDirectionality, triple.directionality);
        if (directionality == 2)
            BindLightmapTexture(device, kBuiltinTextureDynamicNormal, triple.normal);
    }
}

void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, ShaderPropertySheet& properties)
{
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    properties.SetVector(names.lightmapHDR.index, {staticDecode.x, staticDecode.y, staticDecode.z, staticDecode.w}, 0);
    properties.SetVector(names.dynamicLightmapHDR.index, {dynamicDecode.x, dynamicDecode.y, dynamicDecode.z, dynamicDecode.w}, 0);
}

void SetLightPassKeywordBits(ShaderPassContext& context, int32_t lightType, int32_t shadowType, int32_t screenShadowMode,
                             bool alternativeType, bool softShadowsAllowed)
{
    SetRenderLoopKeywordBit(context, kKeywordSoftShadows, shadowType == 2 && softShadowsAllowed);
    // Needs all three conditions: a light of type 1, some shadow type and screen shadow mode 1.
    SetRenderLoopKeywordBit(context, kKeywordScreenShadows, screenShadowMode == 1 && shadowType != 0 && lightType == 1);
    // Spot is the fallback for each type other than 2, and the alternative flag wins over the
    // type.
    uint64_t typeBit = kKeywordLightTypeSpot;
    if (alternativeType)
        typeBit = kKeywordLightTypeAlternative;
    else if (lightType == 2)
        typeBit = kKeywordLightTypePoint;
    // Clearing the whole mask first leaves exactly one type bit set: a word of 0x120 with a point
    // light becomes 0x180.
    context.keywords.words[0] = (context.keywords.words[0] & ~uint64_t(kKeywordLightTypeMask)) | typeBit;
}

bool IsSoftVegetationEnabled()
{
    return GetQualityServices().GetCurrentQualityLevel().softVegetation;
}

bool AreShadowsPossible()
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    // One missing capability, shadows at 0 or a distance of 0 is enough to rule shadows out.
    return caps.hasNativeShadowMap && caps.hasShadowComparisonSampling && caps.hasRenderTextureDepthSampling && quality.shadows != 0 &&
           quality.shadowDistance > 0.0f;
}

bool AreSoftShadowsAllowed(int32_t qualityShadows, float shadowDistance)
{
    // Quality value 1 passes AreShadowsPossible but not this test, which needs 2 or more.
    return !GetGraphicsCaps()->usesLimitedShadows && qualityShadows > 1 && shadowDistance > 0.0f;
}

int32_t GetLightShadowResolution(int32_t lightShadowResolution)
{
    // Only -1 defers to the quality level; 0 and other values are returned as they are.
    if (lightShadowResolution != -1)
        return lightShadowResolution;
    return GetQualityServices().GetCurrentQualityLevel().shadowResolution;
}
