#include <metal_stdlib>
using namespace metal;
// Deferred shading. Pass 0, one light: each pixel's camera depth back to a
// world position through the inverse projection, its normal and albedo from
// the G-buffer, and the light's Lambert term there (a directional light
// along "_LightDir", a point light through the attenuation texture over its
// range, a spot through its cookie) times the albedo. LDR light buffers hold
// exp2(-light), which the lights multiply in; KORVA_HDR_ON adds the light.
// Pass 1 (KORVA_DEFERRED_FINAL) decodes the LDR light buffer into the
// camera target. The buffers are render textures, drawn with OpenGL's row
// order; the device's depth is reversed: 1 - depth is OpenGL ES's.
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
};
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
#ifdef KORVA_DEFERRED_FINAL
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _LightBuffer [[texture(0)]], sampler sampler_LightBuffer [[sampler(0)]])
{
    const float3 light = _LightBuffer.sample(sampler_LightBuffer, input.position.xy / fglobals._ScreenParams.xy).rgb;
    return float4(-log2(max(light, float3(0.0001))), 1.0);
}
#else
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
                             texture2d<float> _CameraGBufferTexture0 [[texture(1)]], sampler sampler_CameraGBufferTexture0 [[sampler(1)]],
                             texture2d<float> _CameraGBufferTexture2 [[texture(2)]], sampler sampler_CameraGBufferTexture2 [[sampler(2)]],
                             texture2d<float> _LightTexture0 [[texture(3)]], sampler sampler_LightTexture0 [[sampler(3)]],
                             texture2d<float> _LightTextureB0 [[texture(4)]], sampler sampler_LightTextureB0 [[sampler(4)]])
{
    const float2 uv = input.position.xy / fglobals._ScreenParams.xy;
    const float3 albedo = _CameraGBufferTexture0.sample(sampler_CameraGBufferTexture0, uv).rgb;
    const float3 normal = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    float atten = 1.0;
#ifdef DIRECTIONAL
    const float3 toLight = -fglobals._LightDir.xyz;
#else
    const float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    float4 view = fglobals.korva_CameraInvProjection * float4(uv * 2.0 - 1.0, (1.0 - depth) * 2.0 - 1.0, 1.0);
    view.xyz = view.xyz / view.w;
    // The projection's view space looks down -z, the camera's along +z.
    const float3 world = (fglobals.korva_CameraToWorld * float4(view.xy, -view.z, 1.0)).xyz;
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
    const float3 light = albedo * fglobals._LightColor.rgb * max(0.0, dot(normal, normalize(toLight))) * atten;
#ifdef KORVA_HDR_ON
    return float4(light, 0.0);
#else
    return float4(exp2(-light), 1.0);
#endif
}
#endif
