#include <metal_stdlib>
using namespace metal;
// One light of the light pre-pass: each pixel's camera depth back to a world
// position through the inverse projection (any projection), its normal from
// the normals-and-specular buffer, and the light's Lambert term there: a
// directional light along "_LightDir", a point light through the attenuation
// texture over its range, a spot through its cookie. Pass 0 writes exp2 of
// minus the light, which the LDR buffer multiplies in (it starts at 1);
// KORVA_PREPASS_HDR (pass 1) writes the light itself, added from 0. The
// buffers are render textures, which the device draws with OpenGL's row
// order, so a pixel's texture coordinate is its clip position as in OpenGL;
// the device's depth is reversed: 1 - depth is OpenGL ES's. Shadows: a
// directional light's screen-space mask (SHADOWS_SCREEN) or map, a spot's
// map (hard or 5 x 5 soft), a point light's distance cube.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals
{
    float4 _ScreenParams;
    float4x4 korva_CameraInvProjection;
    float4x4 korva_CameraToWorld;
    float4x4 korva_WorldToLight;
    float4 _LightPos;
    float4 _LightDir;
    float4 _LightColor;
    float4x4 korva_WorldToShadow0;
    float4 _LightPositionRange;
    float4 _LightShadowData;
};
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
// A directional light needs the position only for its map.
#ifdef DIRECTIONAL
#ifdef SHADOWS_DEPTH
#ifndef SHADOWS_SCREEN
#define KORVA_PREPASS_WORLD 1
#endif
#endif
#else
#define KORVA_PREPASS_WORLD 1
#endif
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
                             texture2d<float> _CameraNormalsTexture [[texture(1)]], sampler sampler_CameraNormalsTexture [[sampler(1)]],
                             texture2d<float> _LightTexture0 [[texture(2)]], sampler sampler_LightTexture0 [[sampler(2)]],
                             texture2d<float> _LightTextureB0 [[texture(3)]], sampler sampler_LightTextureB0 [[sampler(3)]]
#ifdef SHADOWS_SCREEN
                             , texture2d<float> _ShadowMapTexture [[texture(4)]], sampler sampler_ShadowMapTexture [[sampler(4)]]
#else
#ifdef SHADOWS_DEPTH
                             , depth2d<float> _ShadowMapTexture [[texture(4)]], sampler sampler_ShadowMapTexture [[sampler(4)]]
#else
#ifdef SHADOWS_CUBE
                             , texturecube<float> _ShadowMapTexture [[texture(4)]], sampler sampler_ShadowMapTexture [[sampler(4)]]
#endif
#endif
#endif
                             )
{
    const float2 uv = input.position.xy / fglobals._ScreenParams.xy;
    const float3 normal = normalize(_CameraNormalsTexture.sample(sampler_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    float atten = 1.0;
#ifdef KORVA_PREPASS_WORLD
    const float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    float4 view = fglobals.korva_CameraInvProjection * float4(uv * 2.0 - 1.0, (1.0 - depth) * 2.0 - 1.0, 1.0);
    view.xyz = view.xyz / view.w;
    // The projection's view space looks down -z, the camera's along +z.
    const float3 world = (fglobals.korva_CameraToWorld * float4(view.xy, -view.z, 1.0)).xyz;
#endif
#ifdef DIRECTIONAL
    const float3 toLight = -fglobals._LightDir.xyz;
#else
    const float3 offset = fglobals._LightPos.xyz - world;
    const float3 toLight = offset;
#ifdef POINT
    atten = _LightTextureB0.sample(sampler_LightTextureB0, float2(dot(offset, offset) * fglobals._LightPos.w)).r;
#else
#ifdef SPOT
    const float4 lightCoord = fglobals.korva_WorldToLight * float4(world, 1.0);
    atten = lightCoord.z > 0.0 ? _LightTexture0.sample(sampler_LightTexture0, lightCoord.xy / max(lightCoord.w, 0.0001) + 0.5).a : 0.0;
#endif
#endif
#endif
#ifdef SHADOWS_SCREEN
    atten *= _ShadowMapTexture.sample(sampler_ShadowMapTexture, uv).r;
#else
#ifdef SHADOWS_DEPTH
    const float4 shadowCoord = fglobals.korva_WorldToShadow0 * float4(world, 1.0);
    const float3 coord = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOWS_SOFT
    // Soft: the mean of 5 x 5 comparisons a texel apart.
    const float2 texel = 1.0 / float2(_ShadowMapTexture.get_width(), _ShadowMapTexture.get_height());
    float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            lit += _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy + float2(float(x), float(y)) * texel, coord.z);
    atten *= lit / 25.0;
#else
    atten *= _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy, coord.z);
#endif
#else
#ifdef SHADOWS_CUBE
    const float3 fromLight = world - fglobals._LightPositionRange.xyz;
    atten *= _ShadowMapTexture.sample(sampler_ShadowMapTexture, fromLight).r + 0.01 < length(fromLight) * fglobals._LightPositionRange.w
                 ? fglobals._LightShadowData.x
                 : 1.0;
#endif
#endif
#endif
    const float3 light = fglobals._LightColor.rgb * max(0.0, dot(normal, normalize(toLight))) * atten;
#ifdef KORVA_PREPASS_HDR
    return float4(light, 0.0);
#else
    return float4(exp2(-light), 1.0);
#endif
}
