/*
 * Writes the state a lit pass reads: built-in light vectors and the world-to-light matrix, keyword
 * bits and the light texture. SetupForwardAddLight handles one light, SetupForwardBaseLights a
 * main light plus a few vertex lights, and SetupVertexLitLights converts culled lights and hands
 * them to SetupVertexLights. The two forward paths share CalculateWorldToLight, SetLightKeywords
 * and SetLightColorAndTexture. Keywords and the texture go into the given pass context, but the
 * vectors and the matrix are built-in values outside it, so a later setup call overwrites them
 * whichever pass it is given.
 */
#include "Runtime/Camera/Lights/LightShaderState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Camera/Lights/LightAssignment.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace
{
constexpr int32_t kVertexLitLights = 8;

// The built-in indices the light passes write, found once.
struct LightBuiltins
{
    LightBuiltins()
    {
        worldSpaceLightPos0 = FindBuiltinVectorIndex("_WorldSpaceLightPos0");
        lightColor0 = FindBuiltinVectorIndex("_LightColor0");
        worldToLight = FindBuiltinMatrixIndex("korva_WorldToLight");
        matrixV = FindBuiltinMatrixIndex("korva_MatrixV");
        fourLightPos[0] = FindBuiltinVectorIndex("korva_4LightPosX0");
        fourLightPos[1] = FindBuiltinVectorIndex("korva_4LightPosY0");
        fourLightPos[2] = FindBuiltinVectorIndex("korva_4LightPosZ0");
        fourLightAtten = FindBuiltinVectorIndex("korva_4LightAtten0");
        vertexLightParams = FindBuiltinVectorIndex("korva_VertexLightParams");
        // The longest names built here take 21 bytes with the terminator, so 32 is enough.
        char name[32];
        for (int32_t i = 0; i < kVertexLitLights; ++i)
        {
            std::snprintf(name, sizeof(name), "korva_LightColor%d", i);
            color[i] = FindBuiltinVectorIndex(name);
            std::snprintf(name, sizeof(name), "korva_LightPosition%d", i);
            position[i] = FindBuiltinVectorIndex(name);
            std::snprintf(name, sizeof(name), "korva_SpotDirection%d", i);
            spotDirection[i] = FindBuiltinVectorIndex(name);
            std::snprintf(name, sizeof(name), "korva_LightAtten%d", i);
            atten[i] = FindBuiltinVectorIndex(name);
        }
    }

    int32_t worldSpaceLightPos0, lightColor0, worldToLight, matrixV;
    int32_t fourLightPos[3], fourLightAtten, vertexLightParams;
    int32_t color[kVertexLitLights], position[kVertexLitLights], spotDirection[kVertexLitLights], atten[kVertexLitLights];
};

const LightBuiltins& GetLightBuiltins()
{
    // A function-local static is built on the first call, once even if several threads arrive
    // together. The indices found then are kept for the rest of the program.
    static const LightBuiltins builtins;
    return builtins;
}

void SetVector(int32_t index, const Vector4f& v)
{
    SetBuiltinVectorValue(index, v.x, v.y, v.z, v.w);
}

// Replaces just the bits under mask in the first keyword word. bits has to lie within mask, or it
// would set keywords that the next call with the same mask cannot clear.
void SetKeywordBits(ShaderPassContext& pass, uint64_t mask, uint64_t bits)
{
    pass.keywords.words[0] = (pass.keywords.words[0] & ~mask) | bits;
}

// A missing binding or texture 0 still writes the slot, as texture 0 of size 1 x 1, so the
// previous light's cookie does not stay bound.
void BindLightTexture(ShaderPassContext& pass, const LightCookieBinding* binding)
{
    const int32_t id = GetRenderPipelineProperties().lightTexture0.index;
    if (binding == nullptr || binding->textureID == 0)
    {
        pass.properties.SetTextureWithSize(id, 0, 1, 1, 1.0f, 1.0f);
        return;
    }
    // A size of zero or less becomes 1, which keeps the texel size finite; a size of 256 gives
    // 0.00390625.
    const float size = binding->size > 0.0f ? binding->size : 1.0f;
    pass.properties.SetTextureWithSize(id, binding->textureID, int32_t(size), int32_t(size), 1.0f / size, 1.0f / size);
}

// Scales all four components, so w fades along with the colour.
Vector4f Scaled(const Vector4f& color, float fade)
{
    return Vector4f(color.x * fade, color.y * fade, color.z * fade, color.w * fade);
}
} // namespace

void ResetLightKeywords(ShaderPassContext& pass)
{
    SetKeywordBits(pass, kLightKeywordMask, 0);
}

// Sets at most one of the five light-type bits. Starting from 0 clears the previous light's bit
// even for a type without a keyword, while kLightKeywordVertexLights, bit 19, lies outside the
// mask and survives. A spot has the same bit with or without a cookie.
void SetLightKeywords(const CulledLight& light, ShaderPassContext& pass)
{
    uint64_t bits = 0;
    if (light.type == kLightSpot)
        bits = kLightKeywordSpot;
    else if (light.type == kLightDirectional)
        bits = light.hasCookie != 0 ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
    else if (light.type == kLightPoint)
        bits = light.hasCookie != 0 ? kLightKeywordPointCookie : kLightKeywordPoint;
    SetKeywordBits(pass, kLightKeywordMask, bits);
}

// On false, out is left untouched, so callers use it only after a true result. The range and the
// cookie size are divisors here and must not be zero.
bool CalculateWorldToLight(const CulledLight& light, Matrix4x4f& out)
{
    const LightData& data = *light.light;
    Matrix4x4f scale;
    if (light.type == kLightPoint)
    {
        // Dividing by the range puts the edge of the light's reach at length 1: with range 10, a
        // light-space point 5 units away ends at length 0.5.
        scale.SetScale(Vector3f(1.0f / data.range, 1.0f / data.range, 1.0f / data.range));
        MultiplyMatrices4x4(&scale, &data.worldToLight, &out);
        return true;
    }
    if (light.type == kLightDirectional)
    {
        if (light.hasCookie == 0)
            return false;
        // Centres the cookie on the light's axis: with a cookie size of 10, light-space x of -5, 0
        // and 5 becomes 0, 0.5 and 1. z is scaled to 0, so depth along the light has no influence.
        const float inverse = 1.0f / data.cookieSize;
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        Matrix4x4f placed;
        // The scale applies first and the offset second; the other order would shrink the 0.5
        // offset too.
        MultiplyMatrices4x4(&translate, &scale, &placed);
        MultiplyMatrices4x4(&placed, &data.worldToLight, &out);
        return true;
    }
    if (light.type == kLightSpot)
    {
        scale.SetScale(Vector3f(1.0f / data.range, 1.0f / data.range, 1.0f / data.range));
        Matrix4x4f projection;
        projection.SetIdentity();
        // w becomes z x 2 / cotangent, so dividing by w gives x / (2 z tan(half angle)), which
        // runs from -0.5 to 0.5 across the cone. A 90 degree spot has cotangent 1, and a point at
        // x = z lands on 0.5. The range cancels in that quotient but still scales z.
        projection.Get(3, 3) = 0.0f;
        projection.Get(3, 2) = 2.0f / data.cotanHalfSpotAngle;
        Matrix4x4f scaled;
        MultiplyMatrices4x4(&scale, &data.worldToLight, &scaled);
        MultiplyMatrices4x4(&projection, &scaled, &out);
        return true;
    }
    return false;
}

void SetLightColorAndTexture(const CulledLight& light, ShaderPassContext& pass, const LightCookieBinding* cookie,
                             const LightCookieBinding& defaultSpot, const LightCookieBinding& attenuation, float fade)
{
    SetVector(GetLightBuiltins().lightColor0, Scaled(light.light->finalColor, fade));
    // A binding with texture 0 counts as no cookie. Point lights then fall back to the attenuation
    // texture and spots to the default spot texture; a directional light without a cookie leaves
    // the slot as it was.
    const LightCookieBinding* own = cookie != nullptr && cookie->textureID != 0 ? cookie : nullptr;
    if (light.type == kLightPoint)
        BindLightTexture(pass, own != nullptr ? own : &attenuation);
    else if (light.type == kLightSpot)
        BindLightTexture(pass, own != nullptr ? own : &defaultSpot);
    else if (light.type == kLightDirectional && own != nullptr)
        BindLightTexture(pass, own);
}

void SetupForwardAddLight(const CulledLight& light, ShaderPassContext& pass, const LightCookieBinding* cookie,
                          const LightCookieBinding& defaultSpot, const LightCookieBinding& attenuation, float fade)
{
    const LightBuiltins& builtins = GetLightBuiltins();
    const LightData& data = *light.light;
    if (light.type == kLightDirectional)
    {
        // The vector points towards the light, hence the negated forward axis, and w = 0 marks it
        // as a direction. Other types store a position with w = 1.
        const Vector3f forward = data.localToWorld.GetAxisZ();
        SetVector(builtins.worldSpaceLightPos0, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
    }
    else
    {
        SetVector(builtins.worldSpaceLightPos0, Vector4f(light.position.x, light.position.y, light.position.z, 1.0f));
    }
    Matrix4x4f worldToLight;
    // A directional light without a cookie has no matrix, so the one already in the built-in stays
    // there.
    if (builtins.worldToLight >= 0 && CalculateWorldToLight(light, worldToLight))
        GetGfxDevice().GetBuiltinMatrix(builtins.worldToLight) = worldToLight;
    SetLightKeywords(light, pass);
    SetLightColorAndTexture(light, pass, cookie, defaultSpot, attenuation, fade);
}

// The vertex lights follow the pixel lights in the block's list. Each vertex slot is written on
// every call, unused ones black with attenuation 1, so nothing of an earlier object's lights
// remains in them.
void SetupForwardBaseLights(const ForwardLightBlock& block, ShaderPassContext& pass, const LightCookieBinding& defaultSpot,
                            const LightCookieBinding& attenuation)
{
    const LightBuiltins& builtins = GetLightBuiltins();
    const int32_t vertexCount = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    const CulledLight* const* vertexLights = block.GetLights() + block.pixelLightCount;
    float positions[3][4] = {};
    float attenuations[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < kMaxForwardVertexLights; ++i)
    {
        Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
        if (i < vertexCount)
        {
            const CulledLight& light = *vertexLights[i];
            float fade = 1.0f;
            // The first vertex light gets what pixelFade leaves over, so 0.3 gives 0.7, and the
            // last one gets vertexFade. The second test wins when a single light is both first and
            // last.
            if (i == 0 && block.pixelFade != 1.0f)
                fade = 1.0f - block.pixelFade;
            if (i == vertexCount - 1)
                fade = block.vertexFade;
            color = Scaled(light.light->finalColor, fade);
            positions[0][i] = light.position.x;
            positions[1][i] = light.position.y;
            positions[2][i] = light.position.z;
            // The same 25 / range² by which CalculateLightImportance multiplies the squared
            // distance; range 10 gives 0.25. The range must not be zero.
            attenuations[i] = 25.0f / (light.range * light.range);
        }
        SetVector(builtins.color[i], color);
    }
    // One vector holds the x of the four lights, the next their y and the last their z, hence the
    // axis-first array.
    for (int32_t axis = 0; axis < 3; ++axis)
        SetBuiltinVectorValue(builtins.fourLightPos[axis], positions[axis][0], positions[axis][1], positions[axis][2], positions[axis][3]);
    SetBuiltinVectorValue(builtins.fourLightAtten, attenuations[0], attenuations[1], attenuations[2], attenuations[3]);
    SetKeywordBits(pass, kLightKeywordVertexLights, vertexCount > 0 ? kLightKeywordVertexLights : 0);

    // Without a main light its direction and colour become zero. The light-type keywords, the
    // matrix and the light texture are not touched on this path.
    if (block.mainLight == nullptr)
    {
        SetVector(builtins.worldSpaceLightPos0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetVector(builtins.lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    const CulledLight& main = *block.mainLight;
    const Vector3f forward = main.light->localToWorld.GetAxisZ();
    // The main light is written as a direction without a look at its type.
    SetVector(builtins.worldSpaceLightPos0, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
    Matrix4x4f worldToLight;
    if (builtins.worldToLight >= 0 && CalculateWorldToLight(main, worldToLight))
        GetGfxDevice().GetBuiltinMatrix(builtins.worldToLight) = worldToLight;
    SetLightKeywords(main, pass);
    // The occlusion goes in as the fade, so it darkens the main light's colour.
    SetLightColorAndTexture(main, pass, &main.cookie, defaultSpot, attenuation, block.mainLightOcclusion);
}

// Copies each light into the plain form SetupVertexLights takes. Lights past the eighth are
// dropped, and a count of 0 or less reads nothing from the list. The fade is multiplied into the
// colour here because VertexLightParameters has no field for it.
void SetupVertexLitLights(const CulledLight* const* lights, int32_t count, ShaderPassContext& pass)
{
    VertexLightParameters parameters[kVertexLitLights];
    count = std::clamp(count, 0, kVertexLitLights);
    for (int32_t i = 0; i < count; ++i)
    {
        const CulledLight& light = *lights[i];
        const LightData& data = *light.light;
        VertexLightParameters& p = parameters[i];
        p.type = light.type;
        p.position = light.position;
        p.direction = data.localToWorld.GetAxisZ();
        p.color = Scaled(data.finalColor, light.fade);
        p.range = light.range;
        p.attenuation = data.vertexLightParams.w;
        p.spotAngle = light.type == kLightSpot ? data.spotAngle : 0.0f;
    }
    SetupVertexLights(count, parameters, pass);
}

void SetupVertexLights(int32_t count, const VertexLightParameters* lights, ShaderPassContext& pass)
{
    const LightBuiltins& builtins = GetLightBuiltins();
    count = lights != nullptr ? std::clamp(count, 0, kVertexLitLights) : 0;
    // Positions and directions are written in view space, so the view matrix has to be set before
    // this call. Without a device the identity leaves them in world space.
    Matrix4x4f view;
    view.SetIdentity();
    if (builtins.matrixV >= 0 && IsGfxDevice())
        view = GetGfxDevice().GetBuiltinMatrix(builtins.matrixV);
    bool anySpot = false;
    bool anyLocal = false;
    for (int32_t i = 0; i < kVertexLitLights; ++i)
    {
        if (i >= count)
        {
            // An empty slot is black with a direction along +z; its spot direction and attenuation
            // keep their old values.
            SetVector(builtins.color[i], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
            SetVector(builtins.position[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
            continue;
        }
        const VertexLightParameters& light = lights[i];
        SetVector(builtins.color[i], Vector4f(light.color.x, light.color.y, light.color.z, 1.0f));
        if (light.type == kLightDirectional)
        {
            // Directions are rotated as vectors, without the view's translation, which only
            // positions may receive.
            const Vector3f d = view.MultiplyVector3(light.direction);
            SetVector(builtins.position[i], Vector4f(-d.x, -d.y, -d.z, 0.0f));
        }
        else
        {
            const Vector3f p = view.MultiplyPoint3(light.position);
            SetVector(builtins.position[i], Vector4f(p.x, p.y, p.z, 1.0f));
            anyLocal = true;
        }
        const float squaredRange = light.range * light.range;
        if (light.type == kLightSpot && light.spotAngle > 0.0f)
        {
            const Vector3f d = view.MultiplyVector3(light.direction);
            SetVector(builtins.spotDirection[i], Vector4f(-d.x, -d.y, -d.z, 0.0f));
            const float radians = light.spotAngle * 0.017453292519943295f;
            // Stores the cosine of the half angle and the inverse of its distance to the cosine of
            // the quarter angle. For 60 degrees that is cos 30 = 0.866 and 1 / (0.966 - 0.866),
            // about 10. The check for 0 avoids dividing by zero at tiny angles, where both cosines
            // round to the same value.
            const float outer = std::cos(radians * 0.5f);
            const float difference = std::cos(radians * 0.25f) - outer;
            SetVector(builtins.atten[i], Vector4f(outer, difference != 0.0f ? 1.0f / difference : 1.0f, light.attenuation, squaredRange));
            anySpot = true;
        }
        else
        {
            // No cosine is below -1, so this cutoff excludes no angle. A spot with an angle of 0
            // or less also ends here and counts as a plain local light.
            SetVector(builtins.spotDirection[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
            SetVector(builtins.atten[i], Vector4f(-1.0f, 1.0f, light.attenuation, squaredRange));
        }
    }
    SetVector(builtins.vertexLightParams, Vector4f(float(count), 0.0f, 1.0f, 0.0f));
    // The keyword describes the whole set: one cone is enough for the spot bit, otherwise one
    // local light for the point bit. With only directional lights, or none, all five bits are
    // cleared.
    SetKeywordBits(pass, kLightKeywordMask, anySpot ? kLightKeywordSpot : (anyLocal ? kLightKeywordPoint : 0));
}
