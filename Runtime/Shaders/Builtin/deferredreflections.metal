#include <metal_stdlib>
using namespace metal;
// Deferred reflections. Pass 0, one probe: each pixel's camera depth back
// to a world position, the view ray reflected about the G-buffer's normal
// into the probe's cube ("korva_SpecCube0", decoded by its "_HDR" scale,
// box-projected when "korva_SpecCube0_ProbePosition".w is set), times the
// G-buffer's specular; alpha the weight, 1 inside the box falling to 0 at
// the blend distance ("korva_SpecCube1_ProbePosition".w) outside it.
// Pass 1 (KORVA_DEFERRED_COMPOSITE) the reflections texture for the light
// buffer: exp2(-reflection) for an LDR one to multiply in, the reflection
// itself under KORVA_HDR_ON. Render textures are drawn with OpenGL's row
// order; the device's depth is reversed: 1 - depth is OpenGL ES's.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals
{
    float4 _ScreenParams;
    float4 korva_SpecCube0_HDR;
    float4 korva_SpecCube0_BoxMin;
    float4 korva_SpecCube0_BoxMax;
    float4 korva_SpecCube0_ProbePosition;
    float4 korva_SpecCube1_ProbePosition;
    float4x4 korva_CameraInvProjection;
    float4x4 korva_CameraToWorld;
    float3 _WorldSpaceCameraPos;
};
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
#ifdef KORVA_DEFERRED_COMPOSITE
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _CameraReflectionsTexture [[texture(0)]],
                             sampler sampler_CameraReflectionsTexture [[sampler(0)]])
{
    const float3 reflection =
        _CameraReflectionsTexture.sample(sampler_CameraReflectionsTexture, input.position.xy / fglobals._ScreenParams.xy).rgb;
#ifdef KORVA_HDR_ON
    return float4(reflection, 0.0);
#else
    return float4(exp2(-reflection), 1.0);
#endif
}
#else
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
                             texture2d<float> _CameraGBufferTexture1 [[texture(1)]], sampler sampler_CameraGBufferTexture1 [[sampler(1)]],
                             texture2d<float> _CameraGBufferTexture2 [[texture(2)]], sampler sampler_CameraGBufferTexture2 [[sampler(2)]],
                             texturecube<float> korva_SpecCube0 [[texture(3)]], sampler samplerkorva_SpecCube0 [[sampler(3)]])
{
    const float2 uv = input.position.xy / fglobals._ScreenParams.xy;
    const float3 specular = _CameraGBufferTexture1.sample(sampler_CameraGBufferTexture1, uv).rgb;
    const float3 normal = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    const float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    float4 view = fglobals.korva_CameraInvProjection * float4(uv * 2.0 - 1.0, (1.0 - depth) * 2.0 - 1.0, 1.0);
    view.xyz = view.xyz / view.w;
    // The projection's view space looks down -z, the camera's along +z.
    const float3 world = (fglobals.korva_CameraToWorld * float4(view.xy, -view.z, 1.0)).xyz;
    float3 ray = reflect(normalize(world - fglobals._WorldSpaceCameraPos), normal);
    if (fglobals.korva_SpecCube0_ProbePosition.w > 0.0)
    {
        // The ray from the point to the box's wall, seen from the probe.
        const float3 toMax = (fglobals.korva_SpecCube0_BoxMax.xyz - world) / ray;
        const float3 toMin = (fglobals.korva_SpecCube0_BoxMin.xyz - world) / ray;
        const float3 far = max(toMax, toMin);
        const float distance = min(min(far.x, far.y), far.z);
        ray = world + ray * distance - fglobals.korva_SpecCube0_ProbePosition.xyz;
    }
    const float3 outside = max(max(fglobals.korva_SpecCube0_BoxMin.xyz - world, world - fglobals.korva_SpecCube0_BoxMax.xyz), float3(0.0));
    const float weight = 1.0 - clamp(max(max(outside.x, outside.y), outside.z) / fglobals.korva_SpecCube1_ProbePosition.w, 0.0, 1.0);
    const float3 reflection = korva_SpecCube0.sample(samplerkorva_SpecCube0, ray).rgb * fglobals.korva_SpecCube0_HDR.x;
    return float4(reflection * specular, weight);
}
#endif
